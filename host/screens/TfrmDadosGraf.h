#pragma once
// The filter base screen: an MDI child with the message table msgPadrao, the screen code lblCodTela, the
// group box grbDadosRel (541x352) for the derived screen's controls, and the 54-pixel button column
// panMenu on the right with sbtHelp (help page of HelpContext), sbtCancel (closes) and sbtGrafico (the
// derived screen binds its click). The derived screen sets up its design onto grbDadosRel and calls
// TfrmDadosGraf::FormCreate first in its FormCreate and TfrmDadosGraf::FormClose last in its FormClose.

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
    QWidget* grbDadosRel;
    QFrame* panMenu;
    QToolButton* sbtHelp;
    QToolButton* sbtCancel;
    QToolButton* sbtGrafico;

    // Client-area size of the designed screen; the derived screen may change it.
    void SetClientSize(int width, int height);
};

} // namespace evolcusto::host
