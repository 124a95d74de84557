#pragma once
// TfrmTaVurVerifLogica_ui (menu node "Verificare coerenta logica"): the
// consistency checks of the asset register.
//
// "Porneste Verificarea Logica" runs ten fixed checks, in order, on the data
// module's pgConn: entry, commissioning, acceptance, conversion into an
// inventory object and exit dates that contradict each other, the company's
// start of activity or today, and depreciation or value additions dated
// outside the asset's life. Each check puts its text into the status bar;
// when it finds rows, the result window (TfrmTaVurVerifLogica) shows them
// under the check's caption, modally, before the next check runs. After the
// tenth the status bar says "Verificarea logica s-a incheiat! Puteti inchide
// sau reporni Verificarea logica! ". A query error stops the run at that
// check with the database's message; the status bar keeps the check's text.
// Nothing is written.
#include <QList>
#include <QString>
#include <QWidget>

class QPushButton;
class QStatusBar;

namespace Ui {
class TfrmTaVurVerifLogica_ui;
}

class TfrmTaVurVerifLogica_ui : public QWidget {
    Q_OBJECT
public:
    struct Check {
        QString status;   // status-bar text while it runs
        QString sql;      // the query
        QString caption;  // caption of the result window when it finds rows
    };
    // The ten checks, in the order they run.
    static const QList<Check>& checks();
    static const QString kMsgSfarsit;  // the status text after the tenth check

    explicit TfrmTaVurVerifLogica_ui(QWidget* parent = nullptr);
    ~TfrmTaVurVerifLogica_ui() override;

    // "Porneste Verificarea Logica".
    void btnPornesteClick();

    QString statusText() const;
    QStatusBar* statusBar() const;
    QPushButton* btnPorneste() const;

private:
    void setStatus(const QString& text);

    Ui::TfrmTaVurVerifLogica_ui* ui_;
};

// The runner (registry key "frmTaVurVerifLogica_ui").
TfrmTaVurVerifLogica_ui* frmTaVurVerifLogica_ui();
