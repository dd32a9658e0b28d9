// The window's part in the child lock: the parents' gate in front of what leaves colouring, the
// lock itself after the options, and the window on the whole screen.
#include "app/child_lock.h"
#include "app/gate_dialog.h"
#include "app/guarded.h"
#include "app/main_window.h"
#include "app/options_dialog.h"

#include <QCheckBox>
#include <QScopeGuard>

namespace app {

std::function<void()> TForm1::parentsCommand(void (TForm1::*handler)()) {
    return [this, handler] {
        guarded([this, handler] {
            if (askParents())
                (this->*handler)();
            else // a refused language item must not stay ticked
                (AppState.Language == core::language::English ? N4 : N3)->setChecked(true);
        });
    };
}

bool TForm1::askParents() {
    if (!m_childLock->isOn())
        return true;
    if (m_gateOpen) // one gate at a time: a second request while it shows is refused
        return false;
    m_gateOpen = true;
    const auto closed = qScopeGuard([this] { m_gateOpen = false; });
    GateDialog gate(m_parentsGate, this);
    const bool passed = gate.exec() == QDialog::Accepted;
    // Back in front, so the lock holds again even where no window manager hands the focus back.
    activateWindow();
    return passed;
}

void TForm1::attachOptions(TFm_Options* options) {
    Fm_Options = options;
    // The lock and the full screen act as soon as the parent closes the options.
    connect(Fm_Options, &QDialog::finished, this, [this] { guarded([this] { applyOptions(); }); });
    // All sounds off means all: a hiss held down stops the moment the box is ticked.
    connect(Fm_Options->CheckBox_Sound, &QCheckBox::clicked, this,
            [this] { m_speech->soundSwitched(); });
}

void TForm1::applyOptions() {
    m_childLock->setOn(Fm_Options->CheckBox_MouseOut->isChecked());
    m_fullScreen = Fm_Options->CheckBox_ScreenAll->isChecked();
    if (isVisible())
        showAsSet();
    m_checkVersion = Fm_Options->CheckBox_CheckVersion->isChecked();
    checkNewVersion(); // switched on: asks if a day has passed; off: the entry goes
}

void TForm1::showAsSet() {
    if (m_fullScreen || m_childLock->isOn())
        showFullScreen();
    else
        showMaximized();
}

} // namespace app
