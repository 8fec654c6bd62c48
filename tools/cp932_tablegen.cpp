// Writes the tables of the program's CP932 codec, read from the C library's own
// converter: the program then converts exactly as iconv does, without loading
// the converter's modules at run time.
//   cp932_tablegen <output file>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <iconv.h>
#include <vector>

namespace {

// Converts `in` whole; the output's bytes, or false when iconv stops short.
bool convert(iconv_t cd, const unsigned char* in, std::size_t inSize, std::vector<unsigned char>& out,
             int& error)
{
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char buffer[16];
    char* inPtr = reinterpret_cast<char*>(const_cast<unsigned char*>(in));
    char* outPtr = buffer;
    std::size_t inLeft = inSize, outLeft = sizeof buffer;
    const std::size_t r = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    error = r == static_cast<std::size_t>(-1) ? errno : 0;
    out.assign(buffer, outPtr);
    return r != static_cast<std::size_t>(-1) && inLeft == 0;
}

void writeTable(std::FILE* f, const char* type, const char* name, const std::vector<unsigned>& values)
{
    std::fprintf(f, "constexpr %s %s[%zu] = {", type, name, values.size());
    for (std::size_t i = 0; i < values.size(); ++i)
        std::fprintf(f, "%s0x%X,", i % 16 == 0 ? "\n    " : "", values[i]);
    std::fprintf(f, "\n};\n\n");
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output file>\n", argv[0]);
        return 2;
    }
    iconv_t decoder = iconv_open("UTF-16LE", "CP932");
    iconv_t encoder = iconv_open("CP932", "UTF-16LE");
    if (decoder == reinterpret_cast<iconv_t>(-1) || encoder == reinterpret_cast<iconv_t>(-1)) {
        std::fprintf(stderr, "cp932_tablegen: the C library has no CP932 converter\n");
        return 1;
    }
    std::vector<unsigned char> out;
    int error = 0;

    // Each byte alone: a character, the lead byte of a pair, or invalid.
    std::vector<unsigned> single(256, 0), leadIndex(256, 0xFF);
    std::vector<unsigned> kind(256, 0);   // 0 invalid, 1 a character, 2 a lead byte
    std::vector<unsigned> leads;
    for (unsigned b = 0; b < 256; ++b) {
        const unsigned char in[1] = {static_cast<unsigned char>(b)};
        if (convert(decoder, in, 1, out, error) && out.size() == 2) {
            kind[b] = 1;
            single[b] = out[0] | (out[1] << 8);
        } else if (error == EINVAL) {
            kind[b] = 2;
            leadIndex[b] = static_cast<unsigned>(leads.size());
            leads.push_back(b);
        }
    }
    // Each lead byte with every byte after it: the pair's character, or 0.
    std::vector<unsigned> pairs(leads.size() * 256, 0);
    for (std::size_t l = 0; l < leads.size(); ++l) {
        for (unsigned t = 0; t < 256; ++t) {
            const unsigned char in[2] = {static_cast<unsigned char>(leads[l]), static_cast<unsigned char>(t)};
            if (convert(decoder, in, 2, out, error) && out.size() == 2) {
                const unsigned unit = out[0] | (out[1] << 8);
                if (unit == 0) {
                    std::fprintf(stderr, "cp932_tablegen: a pair decodes to U+0000\n");
                    return 1;
                }
                pairs[l * 256 + t] = unit;
            }
        }
    }
    // Each character of the basic plane but the surrogates: its bytes, 0xFFFF
    // when CP932 has none (a byte value below 0x100 is a single byte).
    std::vector<unsigned> encode(0x10000, 0xFFFF);
    for (unsigned c = 0; c < 0x10000; ++c) {
        if (c >= 0xD800 && c <= 0xDFFF)
            continue;
        const unsigned char in[2] = {static_cast<unsigned char>(c & 0xFF), static_cast<unsigned char>(c >> 8)};
        if (!convert(encoder, in, 2, out, error))
            continue;
        if (out.size() == 1)
            encode[c] = out[0];
        else if (out.size() == 2 && out[0] >= 0x80)
            encode[c] = out[0] << 8 | out[1];
    }
    iconv_close(decoder);
    iconv_close(encoder);

    std::FILE* f = std::fopen(argv[1], "w");
    if (!f) {
        std::perror(argv[1]);
        return 1;
    }
    std::fprintf(f, "// Made by cp932_tablegen from the C library's CP932 converter.\n\n");
    writeTable(f, "std::uint8_t", "byteKind", kind);
    writeTable(f, "std::uint16_t", "singleByte", single);
    writeTable(f, "std::uint8_t", "leadIndex", leadIndex);
    writeTable(f, "std::uint16_t", "pairs", pairs);
    writeTable(f, "std::uint16_t", "encoded", encode);
    return std::fclose(f) == 0 ? 0 : 1;
}
