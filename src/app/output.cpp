// Printing the current sheet and showing it in the snap-memo window: both act
// on its lines as displayed, unsaved edits included.
#include "app/Pmmain.h"

#include "output/Pmcamera.h"
#include "output/displayed_lines.h"
#include "output/print_module.h"
#include "output/print_sheet.h"
#include "app/form_font.h"
#include "view/sheet_widgets.h"

void TfrmPirupoMemo::btnCameraClick()
{
    // Made at its first showing and kept, with its size and slider, from then on.
    if (!frmCamera_)
        frmCamera_ = std::make_unique<TfrmCamera>(formFont());
    frmCamera_->showLines(displayedLines(*sheet(stack_.currentSlot())));
}

void TfrmPirupoMemo::btnPrintClick()
{
    QString why;
    const PrintFunctions* print = loadPrintModule(deps_.printModuleFolders, &why);
    if (!print) {
        prompt(Prompt::PrintUnavailable, {why});
        return;
    }
    if (!print->hasPrinter()) {
        prompt(Prompt::NoPrinter);
        return;
    }
    const int slot = stack_.currentSlot();
    SheetEdit* memo = sheet(slot);
    const PrintMarking marking(*memo, *shp_[static_cast<size_t>(slotIndex(slot))]);
    print->printWithDialog(this, displayedLines(*memo), formFont(), settings_.fontSize);
}
