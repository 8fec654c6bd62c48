// Preloaded into the real program by a process test: a name resolver that
// never answers for names ending in ".never.test", as a resolver that drops
// every query does (only without its time-outs). Other names are looked up
// as usual. It says on standard error when it holds a lookup.
#include <cstring>
#include <dlfcn.h>
#include <netdb.h>
#include <unistd.h>

extern "C" int getaddrinfo(const char* node, const char* service, const addrinfo* hints,
                           addrinfo** res)
{
    static const char suffix[] = ".never.test";
    const std::size_t k = sizeof suffix - 1;
    if (node) {
        const std::size_t n = std::strlen(node);
        if (n >= k && std::strcmp(node + n - k, suffix) == 0) {
            static const char said[] = "never_resolves: holding a lookup\n";
            [[maybe_unused]] const auto w = ::write(2, said, sizeof said - 1);
            for (;;)
                ::pause();
        }
    }
    using Lookup = int (*)(const char*, const char*, const addrinfo*, addrinfo**);
    static const auto real = reinterpret_cast<Lookup>(::dlsym(RTLD_NEXT, "getaddrinfo"));
    return real(node, service, hints, res);
}
