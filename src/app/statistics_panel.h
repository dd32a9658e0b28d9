#pragma once
// The statistics panel "Статистика ребенка" (Panel_Stat): this run's clicks, the favourite colour
// and page, the table of earlier runs from stat.dat and a chart of their clicks. The counting and
// the file are stats:: classes; the window shows the panel and asks it to show them.
#include <QWidget>

class QChartView;
class QLabel;
class QTableWidget;

namespace core {
struct AppState;
}

namespace app {

class StatisticsPanel : public QWidget {
    Q_OBJECT
public:
    static constexpr int RightPanelWidth = 605; // of Panel_Right while the panel shows
    static constexpr int PanelWidth = 472;
    static constexpr int ChartRuns = 30; // earlier runs shown in the chart beside this one

    explicit StatisticsPanel(QWidget* parent);

    void showClicks(int total);
    // The favourite colour (with its swatch) and page, which the run's record then keeps.
    void showFavourites(core::AppState& state, int catalogueSize);
    // The runs of the statistics file, this run first; a file that cannot be opened leaves the
    // table as it was.
    void showRuns(const QString& statPath, const core::AppState& state);

    QLabel* Label_Clicks = nullptr;
    QLabel* Label_Color = nullptr;
    QLabel* Label_ColorSwatch = nullptr; // the favourite colour itself, beside its name
    QLabel* Label_Raskraska = nullptr;
    QTableWidget* StringGrid1 = nullptr;
    QChartView* Chart_Clicks = nullptr; // clicks of the last runs, under the grid

private:
    QChartView* buildChart();
    void fitDateColumn(double scale);
    void fitRunLabels();
    void showChart(const std::vector<int>& earlierClicks, int clicksNow);
};

} // namespace app
