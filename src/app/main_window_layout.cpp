/*
 * Builds the main window's controls, largely from static tables, and connects them to the handlers
 * of TForm1. A table row ties a control's object name to what it stands for, such as a tool, a pen
 * size, a shape or a page of the site. Those names join the two halves of the work: the building
 * half sets them, and the wiring half looks the controls up by them with findChild. buildWindow()
 * runs a short-lived Layout in a fixed order, first the widgets, then the menu actions, then the
 * connections, and afterwards creates the helper objects that take the finished widgets.
 */
#include "app/main_window_layout.h"

#include "app/main_window.h"

#include "app/catalogue_thumbnails.h"
#include "app/catalogue_tree.h"
#include "app/child_lock.h"
#include "app/design_scale.h"
#include "app/event_hook.h"
#include "app/gap_blink.h"
#include "app/guarded.h"
#include "app/new_version.h"
#include "app/option_strip.h"
#include "app/paint_box.h"
#include "app/palettes.h"
#include "app/statistics_panel.h"
#include "app/work_sender.h"
#include "canvas/effects.h"
#include "canvas/shape_outline.h"
#include "online/site.h"
#include "panel/palette.h"
#include "panel/picture_lists.h"
#include "panel/tools.h"
#include "sound/spoken_words.h"

#include <QActionGroup>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QNetworkAccessManager>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace app {

namespace {

// Hands the widget back with its own type, so that making, naming and storing a control fit in one
// expression. The name is more than a label: wire(), wireLinks() and wireRows() find controls by
// it, so a changed name must change in the tables and lookups too.
template <typename W> W* named(W* widget, const char* name) {
    widget->setObjectName(QLatin1String(name));
    return widget;
}

// The style is wrapped in an id selector, "#Panel1 { ... }" for example, so that it applies to
// this panel alone and its border and background do not cascade to the widgets inside.
QWidget* panel(QWidget* parent, const char* name, const QString& style = {}) {
    auto* w = named(new QWidget(parent), name);
    if (!style.isEmpty()) {
        // Lets a plain QWidget paint the background and border of its style sheet.
        w->setAttribute(Qt::WA_StyledBackground, true);
        w->setStyleSheet(QStringLiteral("#%1 { %2 }").arg(QLatin1String(name), style));
    }
    return w;
}

// A large picture button; the caption (if any) sits under the picture.
QToolButton* pictureButton(QWidget* parent, const char* name, const QString& caption,
                           const QString& picture, QSize size) {
    auto* b = named(new QToolButton(parent), name);
    b->setText(caption);
    b->setIcon(QIcon(picture));
    // An empty caption switches the button to picture only. Its icon then fills the button but for
    // 10 pixels each way, 110 by 110 on a 120 by 120 button, while a captioned button has a 48 by
    // 48 icon with room for the text below.
    b->setToolButtonStyle(caption.isEmpty() ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextUnderIcon);
    design::fixedSize(b, size);
    design::iconSize(b, caption.isEmpty() ? size - QSize(10, 10) : QSize(48, 48));
    if (!caption.isEmpty())
        design::fontPixels(b, 12); // so that a smaller button still shows its whole caption
    // A click must not take the keyboard focus away from where it was.
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

// The name is a bare pointer, so it must outlive the spec; the code here passes string literals
// and names from the static tables.
struct ButtonSpec {
    const char* name;
    QString caption;
    QString picture;
};

// A column of big picture buttons down a side panel: a tool is a square picture, a captioned
// button a shorter one.
void buttonColumn(QWidget* panel, const std::vector<ButtonSpec>& specs, int margin) {
    auto* column = new QVBoxLayout(panel);
    design::layoutSpacing(panel, {margin, 6, margin, 6}, 8);
    for (const ButtonSpec& b : specs) {
        const QSize size = b.caption.isEmpty() ? QSize(120, 120) : QSize(120, 80);
        column->addWidget(pictureButton(panel, b.name, b.caption, b.picture, size));
    }
    // The stretch takes the height left over, which keeps the buttons together at the top of the
    // panel.
    column->addStretch(1);
}

// The buttons of one side's tools, in the order of the window's table.
std::vector<ButtonSpec> toolButtonSpecs(bool right) {
    std::vector<ButtonSpec> specs;
    // The caption stays empty, which gives these buttons the square picture-only form in
    // buttonColumn(). panel::toolRow() has to know each tool of the table, since its result is
    // dereferenced at once.
    for (const layout::ToolButtonPlace& b : layout::toolButtons())
        if (b.right == right)
            specs.push_back({b.control, {}, QLatin1String(panel::toolRow(b.tool)->picture)});
    return specs;
}

// The picture of a shape button is the shape itself, as the tool draws it, only bolder.
QIcon shapeIcon(const QString& shape, int index) {
    static const QColor colours[] = {{239, 71, 111}, {255, 209, 102}, {6, 214, 160},
                                     {17, 138, 178}, {255, 140, 66},  {155, 93, 229},
                                     {247, 130, 190}};
    // Drawn at 160 by 160, twice the 80 by 80 icon that pictureButton() sets for a 90 by 90
    // button, so the picture is scaled down and its edges stay smooth.
    QPixmap pixmap(160, 160);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(40, 40, 40), 8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // The seven shape buttons get a colour each, and an eighth would start again with the first.
    // The index must not be negative.
    painter.setBrush(colours[index % 7]);
    // Dragged upwards the triangle stands on its base.
    const bool upwards = shape == core::shape::Triangle;
    // The two points are the start and the end of a drag. Most shapes go from (24, 24) to (136,
    // 136), the triangle from (24, 136) to (136, 24). The 24 pixels left at the edges hold the
    // outer half of the 8 pixel pen.
    painter.drawPath(
        canvas::shapeOutline(shape, {24, upwards ? 136 : 24}, {136, upwards ? 24 : 136}));
    return QIcon(pixmap);
}

// A row of square picture buttons across an option page.
QHBoxLayout* optionRow(QWidget* page) {
    auto* row = new QHBoxLayout(page);
    design::layoutSpacing(page, {6, 4, 6, 4}, 8);
    return row;
}

// A paint bucket tipping out plain paint: the button that turns textures off.
QIcon paintBucketIcon() {
    QPixmap pixmap(160, 160);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(40, 40, 40), 6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    // Qt counts arc angles in sixteenths of a degree, counter-clockwise from three o'clock, so 0
    // and 180 * 16 give the upper half of the ellipse.
    painter.drawArc(QRect(34, 12, 72, 60), 0, 180 * 16); // the handle
    painter.setBrush(QColor(170, 190, 210));
    painter.drawPolygon(QPolygon({{30, 42}, {110, 42}, {98, 128}, {42, 128}}));
    painter.setBrush(QColor(30, 90, 230)); // the paint over the rim and down the side
    painter.drawEllipse(QRect(30, 34, 80, 18));
    // Painted last, so that it lies over both the bucket and the rim. The path is left open: the
    // fill closes it by itself, but no outline is drawn between its end at (100, 60) and its start
    // at (104, 44), where the drip joins the paint on the rim.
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

namespace layout {

// The last value puts the button on the right panel when true and in the left column when false,
// and the order within a side is the order from top to bottom. Layout uses the table twice, to
// make the buttons and to connect them, so a new row needs no other change here.
const std::vector<ToolButtonPlace>& toolButtons() {
    using namespace core::tool;
    static const std::vector<ToolButtonPlace> table = {
        {"BitBtn6", Shapes, false}, {"But_kist", Brush, false}, {"But_Erase", Eraser, false},
        {"But_Kras", Fill, false},  {"But_Sneg", Stamp, true},  {"But_Bolonchik", Spray, true},
    };
    return table;
}

// The number is an index into sound::penSizes(), read with at(): "BitBtn20" takes the entry at 3.
// An index past the end of that table throws while the window is being built.
const std::vector<PenSizeButton>& penSizeButtons() {
    static const std::vector<PenSizeButton> table = {
        {"BitBtn5", 0}, {"BitBtn7", 1}, {"BitBtn8", 2}, {"BitBtn20", 3}, {"BitBtn21", 4},
    };
    return table;
}

// The row order is the order of the buttons and also picks their colours: the triangle is third,
// index 2, and gets the third colour of shapeIcon().
const std::vector<ShapeButton>& shapeButtons() {
    using namespace core::shape;
    static const std::vector<ShapeButton> table = {
        {"btn2", Circle},   {"btn1", Square},  {"btn4", Triangle},  {"btn3", Line},
        {"btn13", Rhombus}, {"btn7", Polygon}, {"btn8", Trapezium},
    };
    return table;
}

// wire() keeps references to these rows inside its click handlers, so the table has to stay static
// and unchanged for the whole run.
const std::vector<EffectButton>& effectButtons() {
    // Static storage lets the lambdas below use the colour without capturing it.
    static const QRgb white = qRgb(255, 255, 255);
    static const std::vector<EffectButton> table = {
        {"btn9", "Волны",
         [](QImage& p) { canvas::WaveEffect(p, p.width() / 20, p.width() / 20, white, true); }},
        {"btn10", "Мозаика", [](QImage& p) { canvas::MosaicEffect(p, 8, 8); }},
        {"btn11", "Инвертировать", [](QImage& p) { canvas::InvertEffect(p); }},
        {"btn12", "Снег", [](QImage& p) { canvas::SnowEffect(p, 5, 5, white); }},
    };
    return table;
}

// Positions are top left corners on the "TabSheet1" page; the size is the same for all,
// panel::SwatchPictureSize. The first swatch starts at x = 259, clear of the two page buttons,
// which end at 132 + 110 = 242.
const std::vector<SwatchPlace>& swatchPlaces() {
    static const std::vector<SwatchPlace> table = {
        {"Image1_Color", 0x0000FF, {259, 2}},
        {"Image2_Color", 0x00FFFF, {369, 0}},
        {"Image3_Color", 0x0080FF, {479, 1}},
        {"Image4_Color", 0x008000, {588, 1}},
        {"Image5_Color", 0xFF0000, {697, 0}},
        {"Image6_Color", 0xFFFF00, {807, 2}},
        {"Image8_Color", 0x1A1A1A, {921, 2}},
        {"Image7_Color", 0xFFFFFF, {1033, 4}},
        {"Image10_Color", core::MulticolourMarker, {1153, 1}},
    };
    return table;
}

// An empty page means the site's own address. A control here may be a menu action or a label, and
// wireLinks() tries them in that order. The menu entries listed have a null handler in menus(),
// because giving them one there as well would make a single click do two things.
const std::vector<SiteLink>& siteLinks() {
    using namespace online::page;
    static const std::vector<SiteLink> table = {
        {"menu_ColoringView", ChildrensWorks},
        {"N5", SendPages},
        {"menu_Mail", {}},
        {"Label_Error2", {}},
        {"img1", Pages}, // the site's picture at the foot of the catalogue, never shown
    };
    return table;
}

// Each row describes one picture row completely: the option page it stands on, the OptionStrip
// member that receives it, its controls and its handlers. The page and the row are pointers to
// members, so optionPages() can fill the strip and wireRows() can read the same place back. Items
// count from 0 but pictures from 1, hence item + 1: item 0 shows texturePicture(1).
const std::vector<ThumbnailRowPlace>& thumbnailRows() {
    static const std::vector<ThumbnailRowPlace> table = {
        {&OptionStrip::Tab_Zalivka, &OptionStrip::TextureRow,
         ThumbnailRowSpec{"Button_1", "pnl2", "box_img", "Button_2", "Button_3",
                          panel::TextureCount, panel::TexturePictureSize,
                          [](int item) { return panel::texturePicture(item + 1); }, 4, 148, false},
         &TForm1::box_img4Click, &TForm1::Button_1Click, &TForm1::Button_2Click,
         &TForm1::Button_3Click},
        {&OptionStrip::Tab_Shtamp, &OptionStrip::StampRow,
         ThumbnailRowSpec{"BitBtn9", "Panel5", "box2_img", "BitBtn3", "But_Load_Tex2",
                          panel::StampSetCount, panel::StampThumbnailSize,
                          [](int item) { return panel::stampThumbnail(item + 1); }, 3, 79, true},
         &TForm1::box2_img1Click, &TForm1::BitBtn9Click, &TForm1::BitBtn3Click,
         &TForm1::But_Load_Tex2Click},
    };
    return table;
}

// A row with a null name is a separator. An entry with a null handler is left unconnected by
// menu(), and wireLinks() connects those that siteLinks() names. The false after the entries hides
// the whole menu from the bar.
const std::vector<Menu>& menus() {
    static const std::vector<Menu> table = {
        {"menu_file",
         "Файл",
         {{"menu_open", "Открыть свою раскраску...", &TForm1::menu_openClick},
          {"menu_photo", "Сделать раскраску из фото...", &TForm1::menu_photoClick},
          {"menu_Save", "Сохранить раскраску...", &TForm1::menu_SaveClick},
          {"menu_film", "Фильм раскраски", &TForm1::menu_filmClick},
          {"menu_openfolder", "Открыть папку программы", &TForm1::menu_openfolderClick},
          {nullptr, nullptr, nullptr},
          {"menu_options", "Настройки программы...", &TForm1::menu_optionsClick},
          {"menu_print", "Печать раскраски", &TForm1::menu_printClick},
          {nullptr, nullptr, nullptr},
          {"menu_exit", "Выход", &TForm1::menu_exitClick}}},
        {"menu_Coloring",
         "Раскраски детей",
         {{"menu_ColroingSend", "Отправить работу ребенка", &TForm1::menu_ColroingSendClick},
          {"menu_ColoringView", "Посмотреть работы детей", nullptr},
          {"N5", "Отправить раскраски для детей", nullptr},
          {nullptr, nullptr, nullptr},
          {"menu_packs", "Скачать раскраски с сайта...", &TForm1::menu_packsClick}}},
        {"N1",
         "Язык обучения",
         {{"N3", "Русский язык", &TForm1::N3Click}, {"N4", "Английский язык", &TForm1::N4Click}}},
        {"menu_about",
         "О программе",
         {{"menu_Menu_About", "О программе...", &TForm1::menu_Menu_AboutClick},
          {"menu_Mail", "Есть идея, напиши нам", nullptr}}},
        {"N17", "Новая версия программы", {{"N18", "Что нового...", &TForm1::N18Click}}, false},
        {"N16", "Автору", {{"N19", "Загрузить свою текстуру", nullptr}}, false},
    };
    return table;
}

} // namespace layout

// The window's controls, built from the tables of main_window_layout.h; each carries its
// layout name. Then which control calls which handler.
struct TForm1::Layout {
    // A Layout lives only as long as buildWindow() runs. Handlers that outlast it must therefore
    // capture the window, the "form" pointer of the wiring methods, and never the Layout itself.
    TForm1& w;
    QWidget* root = nullptr;         // Panel1
    QWidget* babyTab = nullptr;      // TabSheet1, the swatches
    QWidget* childrensTab = nullptr; // TabSheet2, the children's palette

    void build();
    QWidget* colourRegion();
    QWidget* leftRegion();
    void rightRegion();
    QWidget* pageRegion();
    void optionPages(OptionStrip* strip);
    void overlays(QWidget* page);
    void menu();
    void wire();
    void wireRows();
    void wireLinks();
    void wirePointer();
};

// The order of the calls matters. menu() and wire() look up what was made before them: wire()
// needs the buttons of build() and the actions of menu(). m_tools must already exist, since it is
// dereferenced for the palettes.
void TForm1::buildWindow() {
    Layout layout{*this};
    layout.build();
    layout.menu();
    layout.wire();
    m_palettes = new Palettes(layout.babyTab, layout.childrensTab, Image2, *m_tools);
    // The tree comes before the thumbnails, which take a reference to it.
    m_tree = new CatalogueTree(TreeView1, m_catalogue, AppState.folders);
    m_tree->showFilm = [this](int node) { showAlbumFilm(node); };
    m_thumbnails =
        new CatalogueThumbnails(TreeView1, *m_tree, m_catalogue, AppState.folders, m_settings);
    m_gapBlink = new GapBlink([this](QRect part) { PaintBox1->update(part); }, this);
    // Made after menu() and wire() have called parentsCommand(), so the lock is still null at that
    // point and a command may read it only when it runs.
    m_childLock = new ChildLock(this);

    // The link handlers read openUrl and SiteAddress at the click, so setting them after wire() is
    // in time, and a value assigned later takes effect without any new connection.
    openUrl = [](const QUrl& url) { QDesktopServices::openUrl(url); };
    SiteAddress = online::siteFromSetting(QString());
    // Passed as a function instead of a manager, so that network() is called only when one of the
    // two objects asks for it.
    const auto net = [this]() -> QNetworkAccessManager& { return network(); };
    m_newVersion = new NewVersion(m_settings, net, this);
    // What shows or hides a menu's title on the bar is its menuAction(), not the QMenu, which is
    // the popup. menus() starts N17 hidden, and this signal alone changes that here.
    connect(m_newVersion, &NewVersion::shown, this, [this](bool visible) {
        if (auto* entry = findChild<QMenu*>(QStringLiteral("N17")))
            entry->menuAction()->setVisible(visible);
    });
    m_workSender = std::make_unique<WorkSender>(m_settings, net, this);
}

// From top to bottom the window holds a middle band, which takes all spare height, and the colour
// region below it. In the band only the page region stretches; the tool column and the dock on the
// right keep their widths.
void TForm1::Layout::build() {
    root = panel(&w, "Panel1", QStringLiteral("background: white; border: 2px inset #c0c0c0;"));
    w.setCentralWidget(root);
    auto* outer = new QVBoxLayout(root);
    outer->setContentsMargins(2, 2, 2, 2);
    outer->setSpacing(0);
    auto* middle = new QHBoxLayout;
    middle->setSpacing(0);
    middle->addWidget(leftRegion());
    middle->addWidget(pageRegion(), 1);
    // The right panel lies over the page region, anchored to the window's right edge: when the
    // catalogue widens it, the page keeps its whole area. Only its button column takes room.
    auto* rightDock = new QWidget(root);
    design::fixedWidth(rightDock, layout::RightPanelWidth);
    middle->addWidget(rightDock);
    rightRegion();
    QWidget* right = w.Panel_Right;
    // Both widgets are children of root, so their geometries share one coordinate system.
    // QRect::right() is the last pixel inside, hence the + 1: a dock at x = 1000 that is 140 wide
    // has right() 1139, and a panel 440 wide is put at 1140 - 440 = 700, its right edge level with
    // the dock's.
    const auto placeRight = [right, rightDock](QEvent*) {
        const QRect dock = rightDock->geometry();
        right->setGeometry(dock.right() + 1 - right->width(), dock.top(), right->width(),
                           dock.height());
        right->raise();
        return false;
    };
    // The dock moves or resizes with the window, and the panel resizes when its own width changes,
    // so both are watched. The panel's handler sets its geometry from within its own resize, but
    // this settles: once the geometry is the same, Qt sends no further resize event.
    new EventHook(rightDock, {QEvent::Resize, QEvent::Move}, placeRight);
    new EventHook(right, {QEvent::Resize}, placeRight);
    outer->addLayout(middle, 1);
    outer->addWidget(colourRegion());
    w.Timer_Color = named(new QTimer(&w), "Timer_Color");
    // In milliseconds, so ten ticks a second once the timer runs; it is not started here.
    w.Timer_Color->setInterval(100);
}

QWidget* TForm1::Layout::colourRegion() {
    QWidget* region = panel(root, "Panel_Color");
    design::fixedHeight(region, 156);
    auto* column = new QVBoxLayout(region);
    column->setContentsMargins(0, 0, 0, 0);
    QTabWidget* tabs = w.PageControl1 = named(new QTabWidget(region), "PageControl1");
    tabs->setFont(QFont(QStringLiteral("Tahoma")));
    design::fontPixels(tabs, 16);
    column->addWidget(tabs);

    babyTab = panel(tabs, "TabSheet1");
    childrensTab = panel(tabs, "TabSheet2");
    tabs->addTab(babyTab, QStringLiteral("Режим малыш"));
    tabs->addTab(childrensTab, QStringLiteral("Детский"));

    // "Случайная" and "Очистить" stand on both tabs.
    struct PageButtons {
        // The names differ between the tabs because each button is looked up by name. wire() gives
        // both buttons of a kind the same handler.
        QWidget* tab;
        const char* random;
        const char* clear;
    };
    for (const PageButtons& t :
         {PageButtons{babyTab, "Button_RndRaskraska", "Button_Sterka"},
          PageButtons{childrensTab, "Button_RndRaskraska2", "Button_Sterka2"}}) {
        design::geometry(pictureButton(t.tab, t.random, QStringLiteral("Случайная"),
                                       QStringLiteral(":/art/glyph_random.png"), {110, 110}),
                         {16, 0, 110, 110});
        design::geometry(pictureButton(t.tab, t.clear, QStringLiteral("Очистить"),
                                       QStringLiteral(":/art/glyph_clear.png"), {110, 110}),
                         {132, 0, 110, 110});
    }

    // The swatches, each known to the palettes by its colour.
    for (const layout::SwatchPlace& s : layout::swatchPlaces())
        design::geometry(named(new QLabel(babyTab), s.control),
                         QRect(s.at, panel::SwatchPictureSize));

    // The panel's border is one pixel wide, so the palette picture inside it starts at (1, 1) and
    // is two pixels smaller each way: 833 by 112 in 835 by 114. The panel ends at 255 + 835 =
    // 1090, left of "Image3" at 1128.
    auto* panel7 = panel(childrensTab, "Panel7", QStringLiteral("border: 1px inset #a0a0a0;"));
    design::geometry(panel7, {255, 2, 835, 114});
    design::geometry(w.Image2 = named(new QLabel(panel7), "Image2"), {1, 1, 833, 112});
    design::geometry(named(new QLabel(childrensTab), "Image3"),
                     QRect({1128, 1}, panel::SwatchPictureSize));
    return region;
}

QWidget* TForm1::Layout::leftRegion() {
    QWidget* region = panel(root, "Panel_left");
    design::fixedWidth(region, 135);
    buttonColumn(region, toolButtonSpecs(false), 7);
    // The effect buttons exist but are never shown.
    for (const layout::EffectButton& e : layout::effectButtons())
        named(new QPushButton(QString::fromUtf8(e.caption), region), e.control)->hide();
    return region;
}

// The panel is a child of root but is put in no layout; build() places it over the dock. Inside,
// the button column, the catalogue and the statistics stand side by side, so the column keeps the
// left edge when the panel widens.
void TForm1::Layout::rightRegion() {
    QWidget* right = w.Panel_Right =
        panel(root, "Panel_Right", QStringLiteral("background: white;"));
    design::fixedWidth(right, layout::RightPanelWidth);
    auto* row = new QHBoxLayout(right);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    QWidget* buttons = panel(right, "Panel_Buttons_Right");
    // The 120 pixel buttons plus the 6 pixel margin on both sides.
    design::fixedWidth(buttons, 132);
    std::vector<ButtonSpec> specs{
        {"Button_Stat", QStringLiteral("Статистика"), QStringLiteral(":/art/glyph_stats.png")},
        {"Button_Folder", QStringLiteral("Раскраски"), QStringLiteral(":/art/glyph_folder.png")},
    };
    // The statistics and catalogue buttons stay on top and the right side's tools follow. The
    // specs come from a temporary list, so they can be moved out of it.
    for (ButtonSpec& tool : toolButtonSpecs(true))
        specs.push_back(std::move(tool));
    buttonColumn(buttons, specs, 6);
    row->addWidget(buttons);

    QWidget* treePanel = w.Panel_Tree = panel(right, "Panel_Tree");
    auto* treeLayout = new QVBoxLayout(treePanel);
    treeLayout->setContentsMargins(0, 0, 0, 0);
    QTreeWidget* tree = w.TreeView1 = named(new QTreeWidget(treePanel), "TreeView1");
    tree->setHeaderHidden(true);
    tree->setCursor(Qt::PointingHandCursor);
    tree->setFont(QFont(QStringLiteral("Tahoma")));
    design::fontPixels(tree, 15);
    tree->setStyleSheet(QStringLiteral("QTreeWidget { background: rgb(253, 248, 200); }"));
    tree->setIconSize(QSize(24, 24));
    tree->setIndentation(27);
    tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tree->setExpandsOnDoubleClick(false); // one click opens a pack; two keep it open
    treeLayout->addWidget(tree, 1);
    auto* pnl1 = panel(treePanel, "pnl1");
    auto* img1 = named(new QLabel(pnl1), "img1");
    img1->setToolTip(QStringLiteral("Нажмите чтобы перейти на сайт"));
    img1->setCursor(Qt::PointingHandCursor);
    pnl1->hide();
    treeLayout->addWidget(pnl1);
    row->addWidget(treePanel);

    w.Panel_Stat = new StatisticsPanel(right);
    row->addWidget(w.Panel_Stat);
    row->addStretch(1);
}

// The page holds a strip 100 pixels high, with the option pages on the left and three buttons on
// the right, and the canvas below it takes all the remaining height.
QWidget* TForm1::Layout::pageRegion() {
    QWidget* region = panel(root, "Panel_PaintBox");
    auto* fill = new QVBoxLayout(region);
    fill->setContentsMargins(0, 0, 0, 0);
    QWidget* page = panel(region, "Panel2", QStringLiteral("background: white;"));
    fill->addWidget(page);

    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(1, 1, 1, 1);
    column->setSpacing(0);

    QWidget* top = panel(page, "Panel3");
    design::fixedHeight(top, 100);
    auto* strip = new QHBoxLayout(top);
    strip->setContentsMargins(0, 0, 0, 0);
    w.PageControl_Dop = new OptionStrip(top);
    optionPages(w.PageControl_Dop);
    strip->addWidget(w.PageControl_Dop, 1);

    QWidget* history = panel(top, "Panel4");
    // Three buttons of 74, two gaps of 4 and two margins of 2 make 234, so they fit with 2 pixels
    // to spare.
    design::fixedWidth(history, 236);
    auto* buttons = new QHBoxLayout(history);
    design::layoutSpacing(history, {2, 2, 2, 2}, 4);
    const ButtonSpec specs[] = {
        {"Button_Rotate", QStringLiteral("Повернуть"), QStringLiteral(":/art/glyph_rotate.png")},
        {"BitBtn19", QStringLiteral("Назад"), QStringLiteral(":/art/glyph_back.png")},
        {"BitBtn22", QStringLiteral("Вперед"), QStringLiteral(":/art/glyph_forward.png")},
    };
    for (const ButtonSpec& b : specs)
        buttons->addWidget(pictureButton(history, b.name, b.caption, b.picture, {74, 94}));
    strip->addWidget(history);
    column->addWidget(top);

    w.PaintBox1 = new PaintBox(page);
    column->addWidget(w.PaintBox1, 1);
    // Must follow the making of PaintBox1: Qt stacks later siblings above earlier ones, so labels
    // made before the canvas would be hidden behind it.
    overlays(page);
    return region;
}

void TForm1::Layout::optionPages(OptionStrip* options) {
    // The pen sizes and the shapes, each button a choice of the words' tables.
    QHBoxLayout* sizes = optionRow(options->Tab_PenSize);
    for (const layout::PenSizeButton& b : layout::penSizeButtons())
        sizes->addWidget(pictureButton(options->Tab_PenSize, b.control, {},
                                       QLatin1String(sound::penSizes().at(b.choice).picture),
                                       {90, 90}));
    sizes->addStretch(1);
    QHBoxLayout* shapes = optionRow(options->Tab_Effect);
    const std::vector<layout::ShapeButton>& shapeButtons = layout::shapeButtons();
    for (const layout::ShapeButton& b : shapeButtons) {
        QToolButton* button = pictureButton(options->Tab_Effect, b.control, {}, {}, {90, 90});
        // The index is the distance of b from the start of the vector, so the loop has to run by
        // reference over this very vector; with a copied element the subtraction would mean
        // nothing. The button was made without a picture, and its icon size is already set.
        button->setIcon(shapeIcon(b.shape, int(&b - shapeButtons.data())));
        shapes->addWidget(button);
    }
    shapes->addStretch(1);

    // The two picture rows, the plain-colour button left of the texture row.
    auto* plain = new QToolButton(options->Tab_Zalivka);
    plain->setObjectName(QStringLiteral("BitBtn17"));
    plain->setIcon(paintBucketIcon());
    plain->setFocusPolicy(Qt::NoFocus);
    design::fixedSize(plain, {85, 85});
    design::iconSize(plain, {75, 75});
    for (const layout::ThumbnailRowPlace& place : layout::thumbnailRows()) {
        QWidget* page = options->*place.page;
        QHBoxLayout* row = optionRow(page);
        // Added before the thumbnail row, which puts it on the left. The other page gets its row
        // only.
        if (page == options->Tab_Zalivka)
            row->addWidget(plain);
        // Stored through the pointer to member, where wireRows() later finds the row.
        options->*place.row = new ThumbnailRow(place.spec, page);
        row->addWidget(options->*place.row, 1);
    }
}

// Over the page, placed by hand: the start-up label, the magnifier and the error labels.
void TForm1::Layout::overlays(QWidget* page) {
    QLabel* loading = w.Label_Load =
        named(new QLabel(QStringLiteral("Загрузка программы. Подождите немножко..."), page),
              "Label_Load");
    loading->setAlignment(Qt::AlignCenter);
    loading->setStyleSheet(QStringLiteral("color: green; font-weight: bold; font-size: 20px;"));
    loading->setGeometry(300, 400, 600, 40);

    QLabel* lens = w.img4 = named(new QLabel(page), "img4");
    lens->setFixedSize(200, 200);
    // Whatever the size of the pixmap shown, it is stretched over the whole 200 by 200 lens.
    lens->setScaledContents(true);
    lens->setAttribute(Qt::WA_TransparentForMouseEvents); // presses over the lens reach the page
    lens->hide();

    QLabel* noPages = w.Label_Error =
        named(new QLabel(QStringLiteral("Файлы раскрасок не найдены."), page), "Label_Error");
    noPages->setStyleSheet(QStringLiteral("color: red; font-weight: bold; font-size: 18px;"));
    noPages->setGeometry(40, 115, 360, 30);
    noPages->hide();
    QLabel* site = w.Label_Error2 = named(new QLabel(page), "Label_Error2");
    // By default a QLabel guesses the format from the text and could take parts of it for markup.
    site->setTextFormat(Qt::PlainText); // the site's address, from the settings
    site->setStyleSheet(
        QStringLiteral("color: blue; text-decoration: underline; font-size: 18px;"));
    site->setCursor(Qt::PointingHandCursor);
    site->setGeometry(410, 115, 360, 30);
    site->hide();
}

// Runs after build() and menu(), since it finds the controls by name. The handlers run inside
// guarded() or a parentsCommand(), so that an error in one is told to the user instead of escaping
// into Qt's event loop.
void TForm1::Layout::wire() {
    TForm1* form = &w;
    const auto click = [form](const char* control, std::function<void()> handler) {
        // A name that no button carries gives connect() a null sender: Qt prints a warning and the
        // handler is never called, so the names must match those set while building.
        QObject::connect(form->findChild<QAbstractButton*>(QLatin1String(control)),
                         &QAbstractButton::clicked, form,
                         [handler = std::move(handler)] { guarded(handler); });
    };
    // Turns a method of the window into a plain function for click() and parentsCommand(), keeping
    // the window and the method pointer by value.
    const auto handler = [form](void (TForm1::*h)()) { return [form, h] { (form->*h)(); }; };
    click("Button_RndRaskraska", handler(&TForm1::Button_RndRaskraskaClick));
    click("Button_RndRaskraska2", handler(&TForm1::Button_RndRaskraskaClick));
    click("Button_Sterka", handler(&TForm1::Button_SterkaClick));
    click("Button_Sterka2", handler(&TForm1::Button_SterkaClick));
    click("Button_Folder", handler(&TForm1::Button_FolderClick));
    // Connected without click(), because the statistics are for parents: parentsCommand() asks the
    // gate while the lock is on and shows errors itself.
    QObject::connect(form->findChild<QAbstractButton*>(QStringLiteral("Button_Stat")),
                     &QAbstractButton::clicked, form,
                     form->parentsCommand(handler(&TForm1::Button_StatClick)));
    click("Button_Rotate", handler(&TForm1::Button_RotateClick));
    click("BitBtn19", handler(&TForm1::BitBtn19Click));
    click("BitBtn22", handler(&TForm1::BitBtn22Click));
    click("BitBtn17", handler(&TForm1::BitBtn17Click));
    // Each tool's button chooses its tool; the named handlers do the same.
    for (const layout::ToolButtonPlace& b : layout::toolButtons())
        click(b.control, [form, tool = b.tool] { form->m_tools->chooseTool(tool); });
    for (const layout::PenSizeButton& b : layout::penSizeButtons())
        click(b.control, [form, choice = b.choice] { form->PenSizeClick(choice); });
    for (const layout::ShapeButton& b : layout::shapeButtons())
        click(b.control, [form, shape = b.shape] { form->ShapeClick(shape); });
    // The row is captured by reference, which holds because effectButtons() returns a static
    // table; b itself ends with the loop, but the row it refers to does not.
    for (const layout::EffectButton& b : layout::effectButtons())
        click(b.control, [form, &b] { form->m_colouring->applyEffect(b.apply); });
    wireRows();
    wireLinks();
    QObject::connect(w.Timer_Color, &QTimer::timeout, form,
                     [form] { guarded([form] { form->Timer_ColorTimer(); }); });
    wirePointer();
}

// The presses on the page, on the children's palette and on the catalogue's nodes.
void TForm1::Layout::wirePointer() {
    TForm1* form = &w;
    PaintBox* box = w.PaintBox1;
    QObject::connect(box, &PaintBox::pressed, form, [form](Qt::MouseButton b, QPoint at) {
        guarded([&] { form->PaintBox1MouseDown(b, at.x(), at.y()); });
    });
    QObject::connect(box, &PaintBox::moved, form, [form](Qt::MouseButtons, QPoint at) {
        guarded([&] { form->PaintBox1MouseMove(at.x(), at.y()); });
    });
    QObject::connect(box, &PaintBox::released, form, [form](Qt::MouseButton b, QPoint at) {
        guarded([&] { form->PaintBox1MouseUp(b, at.x(), at.y()); });
    });
    // In a quick series Qt sends a double-click event in place of every second press. Without it
    // in the list, a child tapping fast on the palette would lose colour choices.
    new EventHook(w.Image2, {QEvent::MouseButtonPress, QEvent::MouseButtonDblClick},
                  [form](QEvent* e) {
                      const QPoint at = static_cast<QMouseEvent*>(e)->position().toPoint();
                      guarded([&] { form->Image2MouseDown(at); });
                      return true;
                  });
    // Only a click on a node itself acts on it: the branch arrows and the empty space expand,
    // collapse or do nothing, and must never reopen the page and lose the colouring.
    QTreeWidget* tree = w.TreeView1;
    // The mouse events of a scrolling view go to its viewport, so the hook is set there and not on
    // the tree. At the release the press has already made its node the current one.
    new EventHook(tree->viewport(), {QEvent::MouseButtonRelease}, [form, tree](QEvent* e) {
        const QPoint at = static_cast<QMouseEvent*>(e)->position().toPoint();
        // itemAt() goes by the row and finds the node even when the click was on its branch arrow.
        // visualItemRect() leaves out the indentation, so the contains() test rejects the arrow.
        // Empty space gives a null item.
        const QTreeWidgetItem* item = tree->itemAt(at);
        if (item && item == tree->currentItem() && tree->visualItemRect(item).contains(at))
            guarded([form] { form->TreeView1Click(); });
        return false;
    });
}

// Each link opens its page of the site in the browser, behind the parents' gate.
void TForm1::Layout::wireLinks() {
    TForm1* form = &w;
    for (const layout::SiteLink& link : layout::siteLinks()) {
        // The page is copied into the command, while the site's address is read when the link is
        // used.
        const std::function<void()> open = form->parentsCommand([form, page = link.page] {
            form->openUrl(page.isEmpty() ? form->SiteAddress
                                         : online::sitePage(form->SiteAddress, page));
        });
        // The action is tried first, which is why menu() has to run earlier. A label has no click
        // signal, so its mouse release serves as one. A name that belongs to neither is passed
        // over.
        if (auto* item = form->findChild<QAction*>(QLatin1String(link.control)))
            QObject::connect(item, &QAction::triggered, form, open);
        else if (auto* label = form->findChild<QLabel*>(QLatin1String(link.control)))
            new EventHook(label, {QEvent::MouseButtonRelease}, [open](QEvent*) {
                open();
                return true;
            });
    }
}

// The boxes, the arrows and the hidden load button of both picture rows.
void TForm1::Layout::wireRows() {
    TForm1* form = &w;
    for (const layout::ThumbnailRowPlace& place : layout::thumbnailRows()) {
        // Made by optionPages() during build(); it is null before that.
        ThumbnailRow* row = w.PageControl_Dop->*place.row;
        row->onChoose = [form, choose = place.choose](int box) { (form->*choose)(box); };
        // Pairs each control name of the row with its handler: back, on and load. The search
        // starts at the row and not at the window, so it covers only the row's own controls.
        for (const auto& [control, handler] :
             {std::pair{place.spec.back, place.back}, std::pair{place.spec.on, place.on},
              std::pair{place.spec.load, place.load}})
            QObject::connect(row->findChild<QAbstractButton*>(QLatin1String(control)),
                             &QAbstractButton::clicked, form,
                             [form, handler] { guarded([form, handler] { (form->*handler)(); }); });
    }
}

void TForm1::Layout::menu() {
    w.menuBar()->setObjectName(QStringLiteral("MainMenu1"));
    for (const layout::Menu& m : layout::menus()) {
        QMenu* menu = w.menuBar()->addMenu(QString::fromUtf8(m.caption));
        menu->setObjectName(QLatin1String(m.name));
        // The menu and its action share the name, and findChild tells them apart by type: the N17
        // lookup in buildWindow() asks for a QMenu.
        menu->menuAction()->setObjectName(QLatin1String(m.name));
        menu->menuAction()->setVisible(m.visible);
        for (const layout::MenuItem& item : m.items) {
            if (!item.name) {
                menu->addSeparator();
                continue;
            }
            QAction* action = menu->addAction(QString::fromUtf8(item.caption));
            action->setObjectName(QLatin1String(item.name));
            // Every handler of the menu table goes through parentsCommand(), so a new entry comes
            // under the parents' gate without further work.
            if (item.handler)
                QObject::connect(action, &QAction::triggered, &w,
                                 w.parentsCommand([form = &w, h = item.handler] { (form->*h)(); }));
        }
    }
    // Only possible after the loop, which made and named the actions.
    w.N3 = w.findChild<QAction*>(QStringLiteral("N3"));
    w.N4 = w.findChild<QAction*>(QStringLiteral("N4"));
    // An action group is exclusive by default, so checking one language unchecks the other.
    auto* languages = new QActionGroup(&w);
    for (QAction* radio : {w.N3, w.N4}) {
        radio->setCheckable(true);
        languages->addAction(radio);
    }
    // setChecked() sends toggled but not triggered, so the mark is set without running N3Click().
    w.N3->setChecked(true);
}

} // namespace app
