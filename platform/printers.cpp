// Printers through Qt PrintSupport. A job draws each page into an image of the page's
// device pixels (or, for a job of lines only, keeps no image), paints its lines and texts
// over it and sends it to the printer at the next page or at End.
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

// A printer is described and a job is opened through the same steps: QueryPrinter accepts or
// refuses the name, and SetUp configures a QPrinter from it, so a job's page has the geometry the
// caller was told. Between Begin and End the drawing calls only record lines and texts in TImpl,
// while Dc() paints straight into the page image. SendPage replays image, lines and texts in that
// order through one painter that lasts for the whole document. The open flag ties this together:
// Begin sets it last, End clears it first, and the drawing and paging calls do nothing without it.
constexpr char kPdfPrefix[] = "PDF:";

bool IsPdf(std::string_view name) { return name.rfind(kPdfPrefix, 0) == 0; }

// Measures the full paper, margins included. Adding 0.5 before the cast rounds to whole
// millimetres, so a Letter width of 215.9 becomes 216 rather than 215. Both dpi fields get the
// printer's single resolution.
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
    // sizeof counts the terminating NUL, so the prefix length is 5 - 1 = 4 and "PDF:/tmp/a.pdf"
    // leaves "/tmp/a.pdf".
    std::string path(name.substr(sizeof kPdfPrefix - 1));
    p.setOutputFileName(QString::fromStdString(path));
    p.setPageSize(QPageSize(QPageSize::A4));
    p.setResolution(300);
  } else {
    p.setPrinterName(QString::fromUtf8(name.data(), static_cast<int>(name.size())));
  }
  // Puts the painter's origin at the corner of the paper instead of the margin, which keeps
  // drawing coordinates in step with the fullRectPixels sizes reported for the page.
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
  // A PDF file named in the profile is one more printer, after the system's.
  const std::string pdf = ProfileString("Printers", "PDF", "");
  if (!pdf.empty()) {
    TPrinterInfo info;
    // QueryPrinter resets the whole record, so the port has to be filled in after it.
    if (QueryPrinter(kPdfPrefix + pdf, info)) {
      info.port = "file";
      out.push_back(info);
    }
  }
  return out;
}

// A system printer must match an available name exactly, while a PDF name is accepted without
// checking that its path can be written. On 0 the caller's info is left as it was.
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
  // Declared after printer and therefore destroyed before it: a painter must not outlive the
  // device it paints on.
  std::unique_ptr<QPainter> painter;   // begun when the first page is sent
  QImage page;                         // none for a job of lines only
  QSize pageSize;
  QSizeF paperMm;
  int dpi = 0;
  TDC dc;
  bool open = false;
  // The page's vector drawing, painted after the image.
  struct TLine {
    QPolygonF points;
    QPen pen;
  };
  std::vector<TLine> lines;
  struct TText {
    QPoint at;
    QString text;
    int height;
  };
  std::vector<TText> texts;

  // Draws the page image on the printer's current page.
  bool SendPage() {
    // The painter is kept across pages, so pen and font still hold the last page's values here;
    // that is why each is set again before use.
    if (!painter) {
      painter = std::make_unique<QPainter>();
      if (!painter->begin(printer.get())) return false;
    }
    if (!page.isNull()) painter->drawImage(0, 0, page);
    for (const TLine& l : lines) {
      painter->setPen(l.pen);
      painter->drawPolyline(l.points);
    }
    painter->setPen(QPen(Qt::black, 1));
    for (const TText& t : texts) {
      QFont f(QStringLiteral("WenQuanYi Zen Hei"));
      f.setPixelSize(std::max(1, t.height));
      painter->setFont(f);
      // The box is a page wide and twice the type size tall, so 40-pixel type gets 80 pixels,
      // leaving room for glyphs and line spacing that exceed the nominal height.
      painter->drawText(QRect(t.at, QSize(pageSize.width(), t.height * 2)), Qt::AlignLeft | Qt::AlignTop, t.text);
    }
    // The recorded drawing belongs to the page just painted; kept, it would appear again on the
    // next one.
    lines.clear();
    texts.clear();
    return true;
  }
};

TPrintJob::TPrintJob() : impl_(std::make_unique<TImpl>()) {}
TPrintJob::~TPrintJob() {
  // An unfinished job whose first pages went out already is cancelled at the printer.
  if (impl_->open && impl_->painter && impl_->painter->isActive()) {
    // The abort comes before end(), because ending the painter is what completes the document.
    impl_->printer->abort();
    impl_->painter->end();
  }
}

// Each early return leaves the job closed, since open is set only after all checks have passed. A
// job that has ended can be begun again.
int TPrintJob::Begin(std::string_view printerName, std::string_view documentName, TPrintSurface surface) {
  if (impl_->open) return 0;
  TPrinterInfo info;
  if (!QueryPrinter(printerName, info)) return 0;
  impl_->printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
  SetUp(*impl_->printer, printerName);
  impl_->printer->setDocName(QString::fromUtf8(documentName.data(), static_cast<int>(documentName.size())));
  QRect px = impl_->printer->pageLayout().fullRectPixels(impl_->printer->resolution());
  if (px.width() < 1 || px.height() < 1 || impl_->printer->resolution() < 1) return 0;
  impl_->page = QImage();
  impl_->dc = TDC();
  if (surface == TPrintSurface::ImageAndLines) {
    // The limit is 2^27 = 134,217,728 pixels, 512 MiB at four bytes each. A4 at 600 dpi (about 35
    // million) passes; at 1200 dpi (about 139 million) it is refused, and LinesOnly is the way to
    // print it. The product is formed in long long so that it cannot overflow an int.
    if (static_cast<long long>(px.width()) * px.height() > (1ll << 27)) return 0;
    impl_->page = QImage(px.size(), QImage::Format_RGB32);
    if (impl_->page.isNull()) return 0;
    impl_->page.fill(Qt::white);
    // The context holds the address of the page member, so the image is refilled in place for
    // later pages and the context is reset before the image is released.
    AttachPageImage(impl_->dc, &impl_->page);
  }
  impl_->pageSize = px.size();
  impl_->paperMm = impl_->printer->pageLayout().fullRect(QPageLayout::Millimeter).size();
  impl_->dpi = impl_->printer->resolution();
  impl_->open = true;
  return 1;
}

TDC& TPrintJob::Dc() { return impl_->dc; }

void TPrintJob::DrawPolyline(std::span<const TPointI> points) {
  if (!impl_->open || points.size() < 2) return;
  QPolygonF poly;
  for (const TPointI& p : points) poly << QPointF(p.x, p.y);
  impl_->lines.push_back({poly, QPen(Qt::black, 1)});
}

void TPrintJob::DrawPenLine(std::span<const TPointF> points, TColour colour, double widthPixels) {
  if (!impl_->open || points.size() < 2) return;
  QPolygonF poly;
  poly.reserve(static_cast<qsizetype>(points.size()));
  for (const TPointF& p : points) poly << QPointF(p.x, p.y);
  // Negative widths become 0, which Qt draws as a cosmetic line one pixel wide.
  QPen pen(ToQColor(colour), std::max(0.0, widthPixels), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  impl_->lines.push_back({poly, pen});
}

void TPrintJob::DrawText(int x, int y, std::string_view utf8, int heightPixels) {
  if (!impl_->open) return;
  impl_->texts.push_back({QPoint(x, y), QString::fromUtf8(utf8.data(), static_cast<int>(utf8.size())), heightPixels});
}

TSizeI TPrintJob::PageSize() const {
  return impl_->open ? TSizeI{impl_->pageSize.width(), impl_->pageSize.height()} : TSizeI{};
}

int TPrintJob::Dpi() const { return impl_->open ? impl_->dpi : 0; }

TPointF TPrintJob::PaperSizeMm() const {
  if (!impl_->open) return {};
  return {static_cast<float>(impl_->paperMm.width()), static_cast<float>(impl_->paperMm.height())};
}

int TPrintJob::NewPage() {
  if (!impl_->open) return 0;
  // If the page could not be sent, newPage is not called and the job stays open; the caller still
  // has to end or destroy it.
  if (!impl_->SendPage() || !impl_->printer->newPage()) return 0;
  if (!impl_->page.isNull()) impl_->page.fill(Qt::white);
  return 1;
}

int TPrintJob::End() {
  if (!impl_->open) return 0;
  impl_->open = false;
  impl_->dc = TDC();
  bool ok = impl_->SendPage();
  // end() stands first in the expression so that the painter is finished even when SendPage
  // failed; the result is 1 only if both succeeded.
  if (impl_->painter && impl_->painter->isActive()) ok = impl_->painter->end() && ok;
  impl_->painter.reset();
  impl_->page = QImage();
  return ok ? 1 : 0;
}
