#pragma once
// The filter base screen: an MDI child with the message table msgPadrao, the screen code lblCodTela, the
// group box grbDadosRel (541x352) for the derived screen's controls, and the 54-pixel button column
// panMenu on the right with sbtHelp (help page of HelpContext), sbtCancel (closes) and sbtGrafico (the
// derived screen binds its click). The whole screen uses the design's font (screenFont), its border is
// single and not sizeable, and the menu buttons are not tab stops. The derived screen sets up its design onto
// grbDadosRel and calls TfrmDadosGraf::FormCreate first in its FormCreate and TfrmDadosGraf::FormClose last
// in its FormClose.

#include "host/controls/TGroupBox.h"
#include "host/controls/TMessages.h"
#include "host/screens/TForm.h"

#include <QFrame>
#include <QLabel>
#include <QToolButton>

namespace evolcusto::host {

class TfrmDadosGraf : public TForm {
    Q_OBJECT
public:
    explicit TfrmDadosGraf(QWidget* parent = nullptr);
    ~TfrmDadosGraf() override;

    void FormCreate(QObject* Sender) override;
    void FormClose(QObject* Sender, TCloseAction& Action) override;

    void Show() override;

    TMessages* msgPadrao;
    QLabel* lblCodTela;
    TGroupBox* grbDadosRel;
    QFrame* panMenu;
    QToolButton* sbtHelp;
    QToolButton* sbtCancel;
    QToolButton* sbtGrafico;

    // Client-area size of the designed screen; the derived screen may change it. The screen opens at this
    // size and the user cannot resize it; maximized, it fills its area with the controls where the design
    // put them.
    void SetClientSize(int width, int height);
    QSize sizeHint() const override { return m_clientSize; }

    // The font of the filter screens' designs, for every control: the classic dialog font, 8 points (the
    // application object maps it to a face of the same metrics).
    static QFont screenFont();

private:
    QSize m_clientSize;
};

} // namespace evolcusto::host
