// The texture row and the stamp-set row: one row class, placed twice from the table below, and
// the handlers that turn a box's click into a choice.
#include "app/main_window.h"

#include "app/design_scale.h"
#include "app/guarded.h"
#include "app/thumbnail_row.h"
#include "panel/picture_lists.h"
#include "sound/spoken_words.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

namespace app {

namespace {

// A paint bucket tipping out plain paint: the button that turns textures off.
QIcon paintBucketIcon() {
    QPixmap pixmap(160, 160);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(40, 40, 40), 6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawArc(QRect(34, 12, 72, 60), 0, 180 * 16); // the handle
    painter.setBrush(QColor(170, 190, 210));
    painter.drawPolygon(QPolygon({{30, 42}, {110, 42}, {98, 128}, {42, 128}}));
    painter.setBrush(QColor(30, 90, 230)); // the paint over the rim and down the side
    painter.drawEllipse(QRect(30, 34, 80, 18));
    painter.drawPath([] {
        QPainterPath drip;
        drip.moveTo(104, 44);
        drip.cubicTo(140, 50, 138, 110, 128, 140);
        drip.cubicTo(120, 150, 112, 140, 116, 120);
        drip.cubicTo(120, 90, 112, 70, 100, 60);
        return drip;
    }());
    return QIcon(pixmap);
}

} // namespace

const std::vector<TForm1::ThumbnailRowPlace>& TForm1::thumbnailRows() {
    static const std::vector<ThumbnailRowPlace> table = {
        {&TForm1::Tab_Zalivka, &TForm1::TextureRow,
         ThumbnailRowSpec{"Button_1", "pnl2", "box_img", "Button_2", "Button_3",
                          panel::TextureCount, panel::TexturePictureSize,
                          [](int item) { return panel::texturePicture(item + 1); }, 4, 148, false},
         &TForm1::box_img4Click, &TForm1::Button_1Click, &TForm1::Button_2Click,
         &TForm1::Button_3Click},
        {&TForm1::Tab_Shtamp, &TForm1::StampRow,
         ThumbnailRowSpec{"BitBtn9", "Panel5", "box2_img", "BitBtn3", "But_Load_Tex2",
                          panel::StampSetCount, panel::StampThumbnailSize,
                          [](int item) { return panel::stampThumbnail(item + 1); }, 3, 79, true},
         &TForm1::box2_img1Click, &TForm1::BitBtn9Click, &TForm1::BitBtn3Click,
         &TForm1::But_Load_Tex2Click},
    };
    return table;
}

void TForm1::buildThumbnailRows() {
    // The plain-colour button stands left of the texture row.
    auto* plain = new QToolButton(Tab_Zalivka);
    plain->setObjectName(QStringLiteral("BitBtn17"));
    plain->setIcon(paintBucketIcon());
    plain->setFocusPolicy(Qt::NoFocus);
    design::fixedSize(plain, {85, 85});
    design::iconSize(plain, {75, 75});
    connect(plain, &QToolButton::clicked, this, [this] { guarded([this] { BitBtn17Click(); }); });

    for (const ThumbnailRowPlace& place : thumbnailRows()) {
        QWidget* page = this->*place.page;
        auto* layout = new QHBoxLayout(page);
        design::layoutSpacing(page, {6, 4, 6, 4}, 8);
        if (page == Tab_Zalivka)
            layout->addWidget(plain);
        auto* row = new ThumbnailRow(place.spec, page);
        row->onChoose = [this, choose = place.choose](int box) { (this->*choose)(box); };
        for (const auto& [control, handler] :
             {std::pair{place.spec.back, place.back}, std::pair{place.spec.on, place.on},
              std::pair{place.spec.load, place.load}})
            connect(row->findChild<QAbstractButton*>(QLatin1String(control)),
                    &QAbstractButton::clicked, this,
                    [this, handler] { guarded([this, handler] { (this->*handler)(); }); });
        layout->addWidget(row, 1);
        this->*place.row = row;
    }
}

void TForm1::Button_3Click() {
    TextureRow->fillRow();
}

void TForm1::But_Load_Tex2Click() {
    StampRow->fillRow();
}

// The arrows of both rows share the row's own scrolling.
void TForm1::Button_1Click() {
    TextureRow->scrollBack();
}

void TForm1::Button_2Click() {
    TextureRow->scrollOn();
}

void TForm1::BitBtn9Click() {
    StampRow->scrollBack();
}

void TForm1::BitBtn3Click() {
    StampRow->scrollOn();
}

void TForm1::box_img4Click(int box) {
    // No sound. The row shows only while the fill tool is chosen; its cursor shows the texture.
    AppState.CurrentTexture = TextureRow->choose(box);
    AppState.CurrentTool = core::tool::Fill;
    m_tools->refreshCursor();
}

void TForm1::BitBtn17Click() {
    AppState.CurrentTexture = 0;
    AppState.ColourKind = core::colourkind::Special;
    m_tools->refreshCursor();
}

void TForm1::box2_img1Click(int box) {
    AppState.CurrentStampSet = StampRow->choose(box);
    if (const auto word = sound::stampSetWord(AppState.CurrentStampSet))
        m_speech->SpeakWord(*word);
    AppState.CurrentTool = core::tool::Stamp;
}

void TForm1::fillThumbnailRows() {
    // As the start does it: programmatic clicks of the hidden load buttons.
    for (const char* load : {"Button_3", "But_Load_Tex2"})
        if (auto* button = findChild<QAbstractButton*>(QLatin1String(load)))
            button->click();
}

} // namespace app
