// Printers through Qt PrintSupport. A job draws its one page into an image of the page's
// device pixels and sends it to the printer at End.
#include "platform/printers.h"

#include <algorithm>

#include <QPageLayout>
#include <QFont>
#include <QPainter>
#include <QPen>
#include <QPrinter>
#include <QPrinterInfo>

#include "platform/qt_bridge.h"
#include "platform/system.h"

namespace {

constexpr char kPdfPrefix[] = "PDF:";

bool IsPdf(std::string_view name) { return name.rfind(kPdfPrefix, 0) == 0; }

void Describe(QPrinter& p, TPrinterInfo& info) {
  QRectF mm = p.pageLayout().fullRect(QPageLayout::Millimeter);
  QRect px = p.pageLayout().fullRectPixels(p.resolution());
  info.paperWidthMm = static_cast<int>(mm.width() + 0.5);
  info.paperHeightMm = static_cast<int>(mm.height() + 0.5);
  info.widthPixels = px.width();
  info.heightPixels = px.height();
  info.dpiX = p.resolution();
  info.dpiY = p.resolution();
}

void SetUp(QPrinter& p, std::string_view name) {
  if (IsPdf(name)) {
    p.setOutputFormat(QPrinter::PdfFormat);
    std::string path(name.substr(sizeof kPdfPrefix - 1));
    p.setOutputFileName(QString::fromStdString(path));
    p.setPageSize(QPageSize(QPageSize::A4));
    p.setResolution(300);
  } else {
    p.setPrinterName(QString::fromUtf8(name.data(), static_cast<int>(name.size())));
  }
  p.setFullPage(true);
}

}  // namespace

std::vector<TPrinterInfo> EnumeratePrinters() {
  StartPlatform();
  std::vector<TPrinterInfo> out;
  QString def = QPrinterInfo::defaultPrinterName();
  for (const QPrinterInfo& pi : QPrinterInfo::availablePrinters()) {
    TPrinterInfo info;
    info.name = pi.printerName().toStdString();
    info.description = pi.description().isEmpty() ? info.name : pi.description().toStdString();
    info.port = pi.location().toStdString();
    info.isDefault = pi.printerName() == def;
    QPrinter p(pi, QPrinter::HighResolution);
    p.setFullPage(true);
    Describe(p, info);
    // The default printer first, the others in the system's order.
    if (info.isDefault) out.insert(out.begin(), info);
    else out.push_back(info);
  }
  return out;
}

int QueryPrinter(std::string_view name, TPrinterInfo& info) {
  StartPlatform();
  if (!IsPdf(name)) {
    bool known = false;
    for (const QPrinterInfo& pi : QPrinterInfo::availablePrinters())
      if (pi.printerName().toStdString() == name) known = true;
    if (!known) return 0;
  }
  QPrinter p(QPrinter::HighResolution);
  SetUp(p, name);
  info = TPrinterInfo{};
  info.name = std::string(name);
  info.description = info.name;
  Describe(p, info);
  return 1;
}

struct TPrintJob::TImpl {
  std::unique_ptr<QPrinter> printer;
  std::unique_ptr<QPainter> painter;   // begun when the first page is sent
  QImage page;
  TDC dc;
  bool open = false;
  // The page's vector drawing, painted after the image.
  std::vector<QPolygon> lines;
  struct TText {
    QPoint at;
    QString text;
    int height;
  };
  std::vector<TText> texts;

  // Draws the page image on the printer's current page.
  bool SendPage() {
    if (!painter) {
      painter = std::make_unique<QPainter>();
      if (!painter->begin(printer.get())) return false;
    }
    painter->drawImage(0, 0, page);
    painter->setPen(QPen(Qt::black, 1));
    for (const QPolygon& l : lines) painter->drawPolyline(l);
    for (const TText& t : texts) {
      QFont f(QStringLiteral("WenQuanYi Zen Hei"));
      f.setPixelSize(std::max(1, t.height));
      painter->setFont(f);
      painter->drawText(QRect(t.at, QSize(page.width(), t.height * 2)), Qt::AlignLeft | Qt::AlignTop, t.text);
    }
    lines.clear();
    texts.clear();
    return true;
  }
};

TPrintJob::TPrintJob() : impl_(std::make_unique<TImpl>()) {}
TPrintJob::~TPrintJob() {
  // An unfinished job whose first pages went out already is cancelled at the printer.
  if (impl_->open && impl_->painter && impl_->painter->isActive()) {
    impl_->printer->abort();
    impl_->painter->end();
  }
}

int TPrintJob::Begin(std::string_view printerName, std::string_view documentName) {
  if (impl_->open) return 0;
  TPrinterInfo info;
  if (!QueryPrinter(printerName, info)) return 0;
  impl_->printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
  SetUp(*impl_->printer, printerName);
  impl_->printer->setDocName(QString::fromUtf8(documentName.data(), static_cast<int>(documentName.size())));
  QRect px = impl_->printer->pageLayout().fullRectPixels(impl_->printer->resolution());
  if (px.width() < 1 || px.height() < 1 || static_cast<long long>(px.width()) * px.height() > (1ll << 27)) return 0;
  impl_->page = QImage(px.size(), QImage::Format_RGB32);
  if (impl_->page.isNull()) return 0;
  impl_->page.fill(Qt::white);
  impl_->dc = TDC();
  AttachPageImage(impl_->dc, &impl_->page);
  impl_->open = true;
  return 1;
}

TDC& TPrintJob::Dc() { return impl_->dc; }

void TPrintJob::DrawPolyline(std::span<const TPointI> points) {
  if (!impl_->open || points.size() < 2) return;
  QPolygon poly;
  for (const TPointI& p : points) poly << QPoint(p.x, p.y);
  impl_->lines.push_back(poly);
}

void TPrintJob::DrawText(int x, int y, std::string_view utf8, int heightPixels) {
  if (!impl_->open) return;
  impl_->texts.push_back({QPoint(x, y), QString::fromUtf8(utf8.data(), static_cast<int>(utf8.size())), heightPixels});
}

TSizeI TPrintJob::PageSize() const {
  return impl_->open ? TSizeI{impl_->page.width(), impl_->page.height()} : TSizeI{};
}

int TPrintJob::NewPage() {
  if (!impl_->open) return 0;
  if (!impl_->SendPage() || !impl_->printer->newPage()) return 0;
  impl_->page.fill(Qt::white);
  return 1;
}

int TPrintJob::End() {
  if (!impl_->open) return 0;
  impl_->open = false;
  impl_->dc = TDC();
  bool ok = impl_->SendPage();
  if (impl_->painter && impl_->painter->isActive()) ok = impl_->painter->end() && ok;
  impl_->painter.reset();
  impl_->page = QImage();
  return ok ? 1 : 0;
}
