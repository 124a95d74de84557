#pragma once
// PreviewWindow: the modal preview of a rendered page: page navigation,
// zoom, printing and saving to PDF. Pages are drawn on demand from the
// renderer's page states, so a report of thousands of pages opens at once.
#include <QDialog>

class QLabel;
class QScrollArea;
class QSpinBox;
class QComboBox;

namespace kvo::report {

class Renderer;

class PreviewWindow : public QDialog {
    Q_OBJECT
public:
    // `renderer` must be prepared and outlive the window.
    PreviewWindow(Renderer& renderer, const QString& title, QWidget* parent = nullptr);

    int currentPage() const { return page_; }  // 0-based
    void showPage(int index);
    double zoom() const { return zoom_; }
    void setZoom(double zoom);  // 1.0 = 100 %; <= 0: fit the page width

    // The image of the current page as shown (for tests).
    QImage pageImage(int index, double dotsPerMm) const;

private:
    void refresh();
    void printReport();
    void savePdf();
    void onZoomChanged(int index);

    Renderer& renderer_;
    QScrollArea* scroll_ = nullptr;
    QLabel* image_ = nullptr;
    QSpinBox* pageBox_ = nullptr;
    QLabel* countLabel_ = nullptr;
    QComboBox* zoomBox_ = nullptr;
    int page_ = 0;
    double zoom_ = 1.0;
};

}  // namespace kvo::report
