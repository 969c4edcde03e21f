#include "host/screens/TfrmDadosGraf.h"
#include "host/controls/Colors.h"
#include "host/services/Guard.h"
#include "host/services/TApplication.h"

#include <QFrame>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStyle>

namespace evolcusto::host {

namespace {

constexpr int kGroupWidth = 541;
constexpr int kGroupHeight = 352;
constexpr int kMenuWidth = 54;

// Places a button 2 pixels from each side of the column: 54 - 4 = 50 wide. With a height of 44,
// the tops 4, 52 and 100 leave 4 pixels between neighbours.
QToolButton* menuButton(QWidget* parent, const char* name, const QString& text, const QString& hint,
                        QStyle::StandardPixmap icon, int top) {
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setText(text);
    button->setToolTip(hint);
    button->setIcon(parent->style()->standardIcon(icon));
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setGeometry(2, top, kMenuWidth - 4, 44);
    // Speed buttons: clicked, never reached with Tab.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

} // namespace

QFont TfrmDadosGraf::screenFont() {
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPointSize(8);
    return font;
}

TfrmDadosGraf::TfrmDadosGraf(QWidget* parent) : TForm(parent) {
    // Set before any control exists, so that every one inherits it; the design's labels add bold.
    setFont(screenFont());

    msgPadrao = new TMessages(this);
    msgPadrao->setObjectName(QStringLiteral("msgPadrao"));

    grbDadosRel = new TGroupBox(this);
    grbDadosRel->setObjectName(QStringLiteral("grbDadosRel"));
    grbDadosRel->setGeometry(0, 0, kGroupWidth, kGroupHeight);

    panMenu = new QFrame(this);
    panMenu->setObjectName(QStringLiteral("panMenu"));
    panMenu->setFrameStyle(QFrame::Panel | QFrame::Raised);
    panMenu->setGeometry(kGroupWidth, 0, kMenuWidth, kGroupHeight);

    sbtHelp = menuButton(panMenu, "sbtHelp", QStringLiteral("Ajuda"), QStringLiteral("Ajuda (F1)"),
                         QStyle::SP_DialogHelpButton, 4);
    sbtCancel = menuButton(panMenu, "sbtCancel", QStringLiteral("Fechar"), QStringLiteral("Fechar a tela"),
                           QStyle::SP_DialogCloseButton, 52);
    sbtGrafico = menuButton(panMenu, "sbtGrafico", QStringLiteral("Gráfico"), QString(),
                            QStyle::SP_FileDialogContentsView, 100);

    lblCodTela = new QLabel(panMenu);
    lblCodTela->setObjectName(QStringLiteral("lblCodTela"));
    lblCodTela->setAlignment(Qt::AlignCenter);
    // The size follows the inherited screen font: 8 x 0.8 = 6.4 points. This relies on screenFont
    // setting points; for a font set in pixels pointSizeF returns -1.
    QFont small = lblCodTela->font();
    small.setPointSizeF(small.pointSizeF() * 0.8);
    lblCodTela->setFont(small);
    lblCodTela->setGeometry(0, kGroupHeight - 20, kMenuWidth, 16);

    connect(sbtHelp, &QToolButton::clicked, this, [this] { guard(this, [this] { showHelp(); }); });
    connect(sbtCancel, &QToolButton::clicked, this, [this] { Close(); });

    // Runs last because it moves panMenu and lblCodTela, which must exist by then. The opening
    // size is 541 + 54 = 595 by 352.
    SetClientSize(kGroupWidth + kMenuWidth, kGroupHeight);
}

TfrmDadosGraf::~TfrmDadosGraf() = default;

void TfrmDadosGraf::SetClientSize(int width, int height) {
    // No smaller than designed; larger only when maximized (the frame's border is not sizeable).
    m_clientSize = QSize(width, height);
    setMinimumSize(m_clientSize);
    resize(m_clientSize);
    updateGeometry();
    // Only the column and the screen code follow the new size; grbDadosRel keeps its geometry. A
    // width of 700 puts the column at x = 646.
    panMenu->setGeometry(width - kMenuWidth, 0, kMenuWidth, height);
    lblCodTela->setGeometry(0, height - 20, kMenuWidth, 16);
}

void TfrmDadosGraf::FormCreate(QObject*) {
    // The design's colours, set up by the derived screen's setupUi, take effect before its own steps.
    applyDesignColors(this);
}

void TfrmDadosGraf::FormClose(QObject*, TCloseAction& Action) {
    Action = caFree;
}

void TfrmDadosGraf::Show() {
    QMdiArea* area = Application().mdiArea();
    if (area && frame() == this) {
        // A single border: MSWindowsFixedSizeDialogHint turns off resizing by the edges and the corner.
        QMdiSubWindow* sub =
            area->addSubWindow(this, Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                         Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                                         Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
        // The close handler decides whether the screen goes (caFree) or stays hidden.
        sub->setAttribute(Qt::WA_DeleteOnClose, false);
        sub->setObjectName(objectName() + QStringLiteral("_frame"));
        // The frame is no control: a click on a button that takes no focus (a lookup, "Fechar") would
        // otherwise give the focus to the frame, as the nearest widget taking it, and Tab would stop on it.
        // Either is the field being left: its exit check ran again and the list or the close never came.
        sub->setFocusPolicy(Qt::NoFocus);
        setFrame(sub);
        connect(area, &QMdiArea::subWindowActivated, this, [this, sub](QMdiSubWindow* active) {
            if (active == sub)
                guard(this, [this] { FormActivate(this); });
        });
    }
    if (QMainWindow* main = Application().MainForm(); main && !main->isVisible())
        main->show();
    TForm::Show();
    if (auto* sub = qobject_cast<QMdiSubWindow*>(frame()))
        sub->mdiArea()->setActiveSubWindow(sub);
}

} // namespace evolcusto::host
