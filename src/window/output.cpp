// What leaves the window: the current sheet printed or shown in the snap-memo
// window (its lines as displayed, unsaved edits included), the banner's and
// the product label's links.
#include "window/Pmmain.h"

#include "advert/advert_banner.h"
#include "window/settings_panel.h"

#include <QDesktopServices>
#include <QFrame>
#include <QLabel>

#include "output/Pmcamera.h"
#include "output/displayed_lines.h"
#include "output/print_module.h"
#include "output/print_sheet.h"
#include "output/print_start.h"
#include "window/form_font.h"
#include "view/sheet_widgets.h"
#include "window/sheet_column.h"

using output::PrintFunctions;
using output::PrintMarking;
using output::PrintStart;
using output::TfrmCamera;
using output::displayedLines;
using output::loadPrintModule;
using output::printStart;
using platform::Prompt;
using view::SheetEdit;

namespace window {

void TfrmPirupoMemo::btnCameraClick()
{
    // Made at its first showing and kept, with its size and slider, from then on.
    if (!frmCamera_)
        frmCamera_ = std::make_unique<TfrmCamera>(formFont());
    frmCamera_->showLines(displayedLines(*column_->sheet(state_.stack.currentSlot())));
}

void TfrmPirupoMemo::btnPrintClick()
{
    QString why;
    const PrintFunctions* print = loadPrintModule(state_.deps.printModuleFolders, &why);
    if (!print) {
        questions_.ask(Prompt::PrintUnavailable, {why});
        return;
    }
    const PrintStart start = printStart(print->hasPrinter(), print->hasDefaultPrinter());
    if (start.message)
        questions_.ask(*start.message);
    if (!start.openDialog)
        return;
    const int slot = state_.stack.currentSlot();
    SheetEdit* memo = column_->sheet(slot);
    const PrintMarking marking(*memo, *column_->shadow(slot));
    print->printWithDialog(this, displayedLines(*memo), formFont(), state_.settings.fontSize);
}

void TfrmPirupoMemo::buildAdvert()
{
    advert_ = new advert::AdvertBanner(advert::DownloadOptions::fromEnvironment(), {}, this);
    labAdd_->setText(advert_->caption());
    connect(advert_, &advert::AdvertBanner::captionChanged, labAdd_, &QLabel::setText);
    connect(advert_, &advert::AdvertBanner::enabledChanged, pnlAdd_, &QWidget::setEnabled);
}

void TfrmPirupoMemo::pnlAddClick()
{
    if (const std::optional<QUrl> url = advert_->pnlAddClick())
        QDesktopServices::openUrl(*url);
}

void TfrmPirupoMemo::labInfoClick()
{
    QDesktopServices::openUrl(advert_->labInfoClick());
}

} // namespace window
