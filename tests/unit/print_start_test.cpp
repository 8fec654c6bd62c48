// What a print request says before its dialog.
#include "output/print_start.h"

#include <gtest/gtest.h>

using output::PrintStart;
using output::printStart;
using platform::Prompt;

namespace {

struct StartCase {
    const char* name;
    // Whether any printer is installed and whether a default one is set.
    bool installed, hasDefault;
    std::optional<Prompt> message;
    bool openDialog;
};

class PrintStartTable : public testing::TestWithParam<StartCase> {};

TEST_P(PrintStartTable, SaysWhatIsMissingAndOpensTheDialogWhenAPrinterCanBePicked)
{
    const StartCase& c = GetParam();
    // The message to show, if any, and whether the print dialog opens.
    const PrintStart s = printStart(c.installed, c.hasDefault);
    EXPECT_EQ(s.message, c.message);
    EXPECT_EQ(s.openDialog, c.openDialog);
}

// Without printers there is a message and no dialog. Printers without a default still open the
// dialog after their warning. A default printer opens it with no message.
INSTANTIATE_TEST_SUITE_P(
    Table, PrintStartTable,
    testing::Values(StartCase{"noPrinter", false, false, Prompt::NoPrinter, false},
                    StartCase{"printersButNoDefault", true, false, Prompt::NoDefaultPrinter, true},
                    StartCase{"aDefaultPrinter", true, true, std::nullopt, true}),
    [](const testing::TestParamInfo<StartCase>& i) { return std::string(i.param.name); });

} // namespace
