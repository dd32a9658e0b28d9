#pragma once
#include <QDialog>
#include <QTimer>

class QLabel;
class QLayout;
class QLineEdit;
class QPushButton;

namespace app {

class ParentsGate;

// "Для взрослых": the parents' gate. Accepted only on the right sum; nothing in it is spoken,
// so it never reads the sum out to a child.
class GateDialog : public QDialog {
    Q_OBJECT
public:
    explicit GateDialog(ParentsGate& gate, QWidget* parent = nullptr);

    QLabel* Label_Sum;
    QLineEdit* Edit_Answer;
    QLabel* Label_Note; // what went wrong, or how long the gate stays shut
    QPushButton* Button_Ok;
    QPushButton* Button_Cancel;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLayout* buttonRow(); // Ok and "Отмена"
    // As large as the longest sum and note from the start, so the gate never changes its size.
    void keepOneSize();
    void check();
    void showSum();
    void showShut();

    ParentsGate& m_gate;
    QTimer m_shutTick; // counts the shut time down while it lasts
};

} // namespace app
