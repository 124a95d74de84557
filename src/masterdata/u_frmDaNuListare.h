#pragma once
// TfrmDaNuListare: "Exista Documente Nelistate... Continuati?" with "Ok"
// (result OK) and "Cancel". A caller that found documents not yet listed
// shows it and goes on only after OK.
#include <QDialog>

class QLabel;
class QPushButton;

namespace Ui {
class TfrmDaNuListare;
}

class TfrmDaNuListare : public QDialog {
    Q_OBJECT
public:
    explicit TfrmDaNuListare(QWidget* parent = nullptr);
    ~TfrmDaNuListare() override;

    QLabel* label() const;
    QPushButton* okButton() const;
    QPushButton* cancelButton() const;

private:
    Ui::TfrmDaNuListare* ui_;
};

TfrmDaNuListare* frmDaNuListare();
