#pragma once
// The lookup button (21x21, hint "Pesquisar"). A click runs Pesquisar(): OnBeforePesq lets the form fill
// the data source (it gets the button and a bool it may set false to stop); a failure there leaves
// Pesquisar as the exception, so the list is not offered and the click shows the message once. An empty
// list shows EmptyError, otherwise the lookup chooser (see setLookupChooser) picks a row; the dataset is
// left on it and OnAfterPesq runs (the form copies the row into its fields there). The chooser is
// plugged in here, so the forms do not depend on the list dialog.

#include "host/data/TDataSource.h"

#include <QPointer>
#include <QToolButton>
#include <functional>

namespace evolcusto::host {

class TBtnPesquisa;

// Picks a record of the button's dataset: returns its 1-based RecNo, or 0 when the user cancels.
using LookupChooser = std::function<int(TBtnPesquisa& button)>;
// Replaces the chooser (tests, batch mode); an empty function restores the default, the modal list dialog
// (LookupDialog).
void setLookupChooser(LookupChooser chooser);

class TBtnPesquisa : public QToolButton {
    Q_OBJECT
    Q_PROPERTY(QString Title READ Title WRITE SetTitle)
    Q_PROPERTY(QString EmptyError READ EmptyError WRITE SetEmptyError)
    Q_PROPERTY(QString FieldNivel READ FieldNivel WRITE SetFieldNivel)
    Q_PROPERTY(QString FieldCodigo READ FieldCodigo WRITE SetFieldCodigo)
    Q_PROPERTY(QString FieldNome READ FieldNome WRITE SetFieldNome)
public:
    explicit TBtnPesquisa(QWidget* parent = nullptr);

    QWidget* Associate() const { return m_associate; }
    void SetAssociate(QWidget* control) { m_associate = control; }
    TDataSource* DataSource() const { return m_dataSource; }
    void SetDataSource(TDataSource* source) { m_dataSource = source; }
    QString Title() const { return m_title; }
    void SetTitle(const QString& title) { m_title = title; }
    QString EmptyError() const { return m_emptyError; }
    void SetEmptyError(const QString& text) { m_emptyError = text; }
    QString FieldNivel() const { return m_fieldNivel; }
    void SetFieldNivel(const QString& name) { m_fieldNivel = name; }
    QString FieldCodigo() const { return m_fieldCodigo; }
    void SetFieldCodigo(const QString& name) { m_fieldCodigo = name; }
    QString FieldNome() const { return m_fieldNome; }
    void SetFieldNome(const QString& name) { m_fieldNome = name; }

    // What a click does; exceptions leave to the caller (a click runs it through guard).
    void Pesquisar();

    // Called directly by Pesquisar, so its exception stops the lookup (bound with bindCallback).
    std::function<void(QObject* Sender, bool& canSearch)> OnBeforePesq;

signals:
    void OnAfterPesq();

private:
    QPointer<QWidget> m_associate;
    QPointer<TDataSource> m_dataSource;
    QString m_title;
    QString m_emptyError;
    QString m_fieldNivel;
    QString m_fieldCodigo;
    QString m_fieldNome;
};

} // namespace evolcusto::host
