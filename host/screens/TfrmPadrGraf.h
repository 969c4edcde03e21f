#pragma once
// The chart base screen: a modal window that opens maximized, with the screen code lblCodTela, the chart
// area dchPadrao and the style menu pmnTipoGraf. ShowModal returns when the screen is closed; while it
// runs the pointer is the normal one and the hourglass comes back after.

#include "host/screens/TForm.h"

#include <QLabel>
#include <QMenu>

class QEventLoop;

namespace evolcusto::host {

class TfrmPadrGraf : public TForm {
    Q_OBJECT
public:
    explicit TfrmPadrGraf(QWidget* parent = nullptr);
    ~TfrmPadrGraf() override;

    void FormCreate(QObject* Sender) override;
    void FormClose(QObject* Sender, TCloseAction& Action) override;

    void Show() override;
    // Shows the screen modally and returns its ModalResult when it is closed.
    int ShowModal();
    int ModalResult() const { return m_modalResult; }
    void SetModalResult(int result) { m_modalResult = result; }
    bool IsModal() const { return m_inModal; }

    QLabel* lblCodTela;
    QWidget* dchPadrao;
    QMenu* pmnTipoGraf;

protected:
    void dispose() override;

private:
    int m_modalResult = 0;
    bool m_inModal = false;
    QEventLoop* m_loop = nullptr;
};

} // namespace evolcusto::host
