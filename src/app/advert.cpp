// The advert banner at the bottom of the window and the product label's link.
#include "app/Pmmain.h"

#include "advert/advert_banner.h"
#include "app/settings_panel.h"

#include <QDesktopServices>
#include <QFrame>
#include <QLabel>

void TfrmPirupoMemo::buildAdvert()
{
    // labAdd_ and pnlAdd_ are used at once, so they must already be built when this runs.
    advert_ = new advert::AdvertBanner(advert::DownloadOptions::fromEnvironment(), {}, this);
    labAdd_->setText(advert_->caption());
    // The label and the panel follow the banner from here on, with no polling.
    connect(advert_, &advert::AdvertBanner::captionChanged, labAdd_, &QLabel::setText);
    connect(advert_, &advert::AdvertBanner::enabledChanged, pnlAdd_, &QWidget::setEnabled);
}

void TfrmPirupoMemo::pnlAddClick()
{
    // A click opens nothing when the banner gives no address.
    if (const std::optional<QUrl> url = advert_->pnlAddClick())
        QDesktopServices::openUrl(*url);
}

void TfrmPirupoMemo::labInfoClick()
{
    // The product label's address is opened whatever it is.
    QDesktopServices::openUrl(advert_->labInfoClick());
}
