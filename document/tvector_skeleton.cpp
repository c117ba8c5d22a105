// The tracer's centre-line pass: the strokes thinned to one-pixel lines, and those lines
// followed as a graph. Runs of skeleton pixels go from an end or a junction to the next;
// at a junction the runs that go on straight are joined, so that a drawn stroke gives one
// centre line however other strokes touch or cross it, and a closed stroke a closed one.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <unordered_map>
#include <vector>

#include "geometry/measures.h"
#include "geometry/refine.h"
#include "document/tvector.h"
#include "document/tvector_grid.h"

namespace {

// Values of the centre-line image. Thinning leaves 0 on the skeleton and writes into each
// ink pixel it removes the number of its pass (1 to kLastPass), so that the stroke's half
// width can be read off beside the skeleton; paper is 255.
constexpr int kLastPass = 250;
constexpr std::uint8_t kInRun = 252;   // a skeleton pixel taken into a run
constexpr std::uint8_t kNode = 253;    // a skeleton pixel of an end or a junction
constexpr std::uint8_t kPaper = 255;
// The most runs a junction joins in pairs: strokes crossing or touching meet a few at a time.
constexpr std::size_t kMostEnds = 8;

bool OnSkeleton(std::uint8_t v) { return v == 0 || v == kInRun || v == kNode; }

// The eight neighbours of pixel i as bits (bit k set when neighbour k is ink, 0).
inline unsigned InkAround(const std::uint8_t* image, const TNeighbours& n, int i) {
  unsigned mask = 0;
  for (int k = 0; k < 8; ++k) mask |= (image[i + n.at[k]] == 0 ? 1u : 0u) << k;
  return mask;
}

// The change count of every neighbourhood (going once round, the steps from paper to ink)
// and its number of ink pixels.
struct TChangeCounts {
  std::uint8_t of[256];
  std::uint8_t ink[256];
  constexpr TChangeCounts() : of{}, ink{} {
    for (unsigned m = 0; m < 256; ++m) {
      int count = 0, set = 0;
      for (int k = 0; k < 8; ++k) {
        count += ((m >> k) & 1) == 0 && ((m >> ((k + 1) & 7)) & 1) == 1;
        set += (m >> k) & 1;
      }
      of[m] = static_cast<std::uint8_t>(count);
      ink[m] = static_cast<std::uint8_t>(set);
    }
  }
};
constexpr TChangeCounts kChanges;

// Hilditch's test at pixel i (ink is 0): whether the pass removes it. The end of a line
// whose last two pixels touch only at a corner (a four-connected step, as every slanted
// stroke two pixels wide has) has two neighbours that touch each other; it is an end like
// a pixel with one neighbour and stays: removed, the next pixel would be such an end in the
// next pass, and pass after pass the whole stroke would go.
bool Removable(const std::uint8_t* image, const TNeighbours& n, int i, int stride) {
  const unsigned mask = InkAround(image, n, i);
  const int around = kChanges.ink[mask];
  if (around < 3 || around > 6 || kChanges.of[mask] != 1) return false;   // two in one run: an end
  // Neighbours 0 (r, c+1), 2 (r-1, c), 4 (r, c-1), 6 (r+1, c).
  constexpr unsigned kLeftRightUp = 1u << 4 | 1u << 0 | 1u << 6, kLeftDownUp = 1u << 4 | 1u << 2 | 1u << 6;
  if ((mask & kLeftRightUp) == kLeftRightUp && kChanges.of[InkAround(image, n, i + stride)] == 1) return false;
  if ((mask & kLeftDownUp) == kLeftDownUp && kChanges.of[InkAround(image, n, i - 1)] == 1) return false;
  return true;
}

// The thinning passes; returns the pixels left (the skeleton). A pass decides on the image
// as it was before it. A pixel's test reads rows r-1 .. r+2 and columns c-2 .. c+1, so a
// pixel can change its answer only when a pixel in that window went in the pass before:
// after the first pass only the ink around the pixels just removed is tested again, which
// gives the same passes as testing every pixel each time, in time that follows the ink.
std::vector<int> Thin(int rows, std::vector<std::uint8_t>& image, int stride) {
  std::vector<int> skeleton;
  if (rows < 5 || stride < 5) return skeleton;
  const TNeighbours n(stride);
  std::uint8_t* img = image.data();
  std::vector<int> test, removed;
  for (int r = 2; r <= rows - 3; ++r) {   // the first pass tests all the ink
    const std::size_t end = static_cast<std::size_t>(r * stride + stride - 2);
    for (std::size_t i = Skip(image, static_cast<std::size_t>(r * stride + 2), end, kPaper); i < end;
         i = Skip(image, i + 1, end, kPaper))
      if (img[i] == 0 && Removable(img, n, static_cast<int>(i), stride)) removed.push_back(static_cast<int>(i));
  }
  // Pixels queued for the next pass; the two rows and columns at every edge, which are
  // never tested, count as queued.
  std::vector<std::uint8_t> queued;
  for (int pass = 1; !removed.empty(); ++pass) {
    const std::uint8_t mark = static_cast<std::uint8_t>(std::min(pass, kLastPass));
    for (int i : removed) img[i] = mark;
    if (queued.empty()) {
      queued.assign(image.size(), 0);
      const std::size_t w = static_cast<std::size_t>(stride);
      std::fill_n(queued.begin(), 2 * w, 1);
      std::fill_n(queued.end() - static_cast<std::ptrdiff_t>(2 * w), 2 * w, 1);
      for (std::size_t r = 2; r + 2 < static_cast<std::size_t>(rows); ++r)
        for (std::size_t c : {std::size_t{0}, std::size_t{1}, w - 2, w - 1}) queued[r * w + c] = 1;
    }
    test.clear();
    std::uint8_t* wait = queued.data();
    for (int q : removed) {
      // The window of pixels whose test reads q: rows r-2 .. r+1, columns c-1 .. c+2.
      for (int at = q - 2 * stride - 1, r = 0; r < 4; ++r, at += stride)
        for (int i = at; i < at + 4; ++i) {
          if (img[i] != 0 || wait[i] != 0) continue;
          wait[i] = 1;
          test.push_back(i);
        }
    }
    for (int i : test) wait[i] = 0;
    removed.clear();
    for (int i : test)
      if (Removable(img, n, i, stride)) removed.push_back(i);
  }
  for (int r = 1; r + 1 < rows; ++r) {
    const std::size_t end = static_cast<std::size_t>(r * stride + stride - 1);
    for (std::size_t i = static_cast<std::size_t>(r * stride + 1); i < end; ++i) {
      i = Skip(image, i, end, kPaper);
      if (i < end && img[i] == 0) skeleton.push_back(static_cast<int>(i));
    }
  }
  return skeleton;
}

// Thinning leaves steps of four-connected pixels on slanted lines. A step pixel with two
// direct neighbours at a right angle whose removal keeps the pixels around it connected
// (Yokoi's eight-connectivity number 1) goes, so that every run is one pixel wide in the
// eight-connected sense and has exactly two neighbours along it.
void DropSteps(std::vector<std::uint8_t>& image, const TNeighbours& n, std::vector<int>& skeleton) {
  for (int i : skeleton) {
    int x[10];
    for (int k = 0; k < 8; ++k) x[k] = image[static_cast<std::size_t>(i + n.at[k])] == 0 ? 1 : 0;
    x[8] = x[0];
    x[9] = x[1];
    bool step = false;
    for (int k = 0; k < 8; k += 2) step = step || (x[k] != 0 && x[k + 2] != 0);
    if (!step) continue;
    int connectivity = 0;
    for (int k = 0; k < 8; k += 2) connectivity += (1 - x[k]) - (1 - x[k]) * (1 - x[k + 1]) * (1 - x[k + 2]);
    if (connectivity == 1) image[static_cast<std::size_t>(i)] = kPaper;
  }
  std::erase_if(skeleton, [&](int i) { return image[static_cast<std::size_t>(i)] != 0; });
}

// A run of skeleton pixels between two nodes (or a closed loop without any: from = to = -1).
struct TRun {
  int from = -1;
  int to = -1;
  std::size_t begin = 0;     // its own pixels, in order from `from` to `to`, in the graph's list
  std::size_t count = 0;
  bool gone = false;
};

// An end (one pixel with a single neighbour) or a junction (neighbouring pixels with three
// or more neighbours each).
struct TNode {
  float r = 0, c = 0;        // centre
  float width = 1;           // the stroke's width there (pixels)
  int pixels = 0;
  std::size_t firstEnd = 0;  // its run ends in the graph's list: 2 run (the run's start) or
  std::size_t endCount = 0;  // 2 run + 1 (its end)
};

// A centre line as work-image points (x column, y row), with the stroke's width at each
// end; a closed one ends on its first point.
struct TSkeletonLine {
  std::vector<TPointF> points;
  float widthA = 1, widthB = 1;
  bool closed = false;
};

class TSkeletonGraph {
 public:
  TSkeletonGraph(std::vector<std::uint8_t>& image, int stride) : image_(image), stride_(stride), n_(stride) {}

  void Build(const std::vector<int>& skeleton);
  void Prune(int shortRun);
  void Pair();
  // Hands every centre line to take (a callable taking TSkeletonLine&).
  template <class Take>
  void Lines(Take take);

 private:
  std::uint8_t& At(int i) { return image_[static_cast<std::size_t>(i)]; }
  int Degree(int i) {
    int d = 0;
    for (int k = 0; k < 8; ++k) d += OnSkeleton(At(i + n_.at[k])) ? 1 : 0;
    return d;
  }
  // The stroke's width at a skeleton pixel: twice the latest thinning pass beside it, plus
  // the pixel itself.
  float WidthAt(int i) {
    int pass = 0;
    for (int k = 0; k < 8; ++k) {
      const int v = At(i + n_.at[k]);
      if (v >= 1 && v <= kLastPass) pass = std::max(pass, v);
    }
    return static_cast<float>(2 * pass + 1);
  }
  TPointF Point(int i) const { return {static_cast<float>(i % stride_), static_cast<float>(i / stride_)}; }
  TNode& Node(int node) { return nodes_[static_cast<std::size_t>(node)]; }
  TPointF Centre(int node) { return {Node(node).c, Node(node).r}; }
  // The node of a node pixel (-1 while it has none).
  int& NodeOf(int pixel);
  int NewNode(const int* pixels, std::size_t count);
  void AddRun(int from, int to, std::size_t begin) {
    runs_.push_back(TRun{from, to, begin, runPixels_.size() - begin, false});
  }
  void TraceRun(int node, int first, int previous);
  void RebuildEnds();
  std::size_t Degree(const TNode& node) const { return node.endCount; }
  int EndAt(const TNode& node, std::size_t k) const { return ends_[node.firstEnd + k]; }
  // The direction in which a run leaves a node, seen over about `reach` pixels.
  float Leaving(int end, float reach);
  static int RunOf(int end) { return end >> 1; }
  TRun& Run(int end) { return runs_[static_cast<std::size_t>(end >> 1)]; }
  int NodeAt(int end) { return (end & 1) == 0 ? Run(end).from : Run(end).to; }
  int FarNode(int end) { return (end & 1) == 0 ? Run(end).to : Run(end).from; }
  // Pixel k of the run counted from this end.
  int RunPixel(int end, std::size_t k) {
    const TRun& run = Run(end);
    return runPixels_[run.begin + ((end & 1) == 0 ? k : run.count - 1 - k)];
  }
  // The run's points leaving from this end: its pixels, then the far node's centre.
  void AppendRun(int end, std::vector<TPointF>& out);

  std::vector<std::uint8_t>& image_;
  int stride_;
  TNeighbours n_;
  std::vector<TNode> nodes_;
  std::vector<TRun> runs_;
  std::vector<int> runPixels_;
  std::vector<int> ends_;
  std::vector<int> partner_;     // per run end, the end it goes on into (-1 none)
  std::vector<int> nodePixels_;  // every node pixel, ascending, and its node
  std::vector<int> nodeIds_;
  std::vector<std::size_t> rowStart_;      // where each row's node pixels start
  std::unordered_map<int, int> lateNodes_;   // node pixels found while runs are traced
};

// The node pixels are ascending: the search is within the pixel's own row.
int& TSkeletonGraph::NodeOf(int pixel) {
  const std::size_t row = static_cast<std::size_t>(pixel / stride_);
  if (row + 1 < rowStart_.size()) {
    const auto first = nodePixels_.begin() + static_cast<std::ptrdiff_t>(rowStart_[row]);
    const auto last = nodePixels_.begin() + static_cast<std::ptrdiff_t>(rowStart_[row + 1]);
    const auto at = std::lower_bound(first, last, pixel);
    if (at != last && *at == pixel) return nodeIds_[static_cast<std::size_t>(at - nodePixels_.begin())];
  }
  return lateNodes_[pixel];
}

int TSkeletonGraph::NewNode(const int* pixels, std::size_t count) {
  TNode node;
  float r = 0, c = 0;
  const int id = static_cast<int>(nodes_.size());
  for (std::size_t k = 0; k < count; ++k) {
    r += static_cast<float>(pixels[k] / stride_);
    c += static_cast<float>(pixels[k] % stride_);
    node.width = std::max(node.width, WidthAt(pixels[k]));
    NodeOf(pixels[k]) = id;
  }
  node.r = r / static_cast<float>(count);
  node.c = c / static_cast<float>(count);
  node.pixels = static_cast<int>(count);
  nodes_.push_back(node);
  return id;
}

// Follows the run that leaves `node` through pixel `first` (previous: the node's pixel).
void TSkeletonGraph::TraceRun(int node, int first, int previous) {
  const std::size_t begin = runPixels_.size();
  runPixels_.push_back(first);
  At(first) = kInRun;
  int at = first, from = previous;
  for (;;) {
    int next = -1;
    for (int k = 0; k < 8 && next < 0; ++k) {
      const int q = at + n_.at[k];
      if (q == from) continue;
      if (At(q) == kNode || At(q) == 0) next = q;
    }
    if (next < 0) {   // a run that ends without a node: its last pixel becomes an end
      runPixels_.pop_back();
      At(at) = kNode;
      const int end = NewNode(&at, 1);
      AddRun(node, end, begin);
      return;
    }
    if (At(next) == kNode) {
      AddRun(node, NodeOf(next), begin);
      return;
    }
    At(next) = kInRun;
    runPixels_.push_back(next);
    from = at;
    at = next;
  }
}

void TSkeletonGraph::Build(const std::vector<int>& skeleton) {
  // Ends and junction pixels (in scan order, so ascending).
  for (int i : skeleton) {
    const int d = Degree(i);
    if (d == 0) At(i) = kPaper;   // a lone pixel is no line
    else if (d != 2) nodePixels_.push_back(i);
  }
  for (int i : nodePixels_) At(i) = kNode;
  nodeIds_.assign(nodePixels_.size(), -1);
  const std::size_t rows = image_.size() / static_cast<std::size_t>(stride_);
  rowStart_.assign(rows + 1, 0);
  for (int i : nodePixels_) ++rowStart_[static_cast<std::size_t>(i / stride_) + 1];
  for (std::size_t r = 0; r < rows; ++r) rowStart_[r + 1] += rowStart_[r];
  // Nodes: each end alone, junction pixels grouped with the junction pixels they touch.
  std::vector<int> clusters;                          // the pixels of every node, node by node
  std::vector<std::size_t> clusterAt;                 // where each node's pixels start
  std::vector<int> cluster;
  for (int i : nodePixels_) {
    if (NodeOf(i) >= 0) continue;
    cluster.assign(1, i);
    if (Degree(i) != 1) {
      NodeOf(i) = -2;
      for (std::size_t k = 0; k < cluster.size(); ++k)
        for (int d = 0; d < 8; ++d) {
          const int q = cluster[k] + n_.at[d];
          if (At(q) == kNode && NodeOf(q) == -1 && Degree(q) >= 3) {
            NodeOf(q) = -2;
            cluster.push_back(q);
          }
        }
    }
    clusterAt.push_back(clusters.size());
    clusters.insert(clusters.end(), cluster.begin(), cluster.end());
    NewNode(cluster.data(), cluster.size());
  }
  clusterAt.push_back(clusters.size());
  // Runs from every node; a run already taken from its other end is passed over.
  const int nodeCount = static_cast<int>(nodes_.size());
  auto isEnd = [&](int node) { return Node(node).pixels == 1 && Degree(clusters[clusterAt[static_cast<std::size_t>(node)]]) == 1; };
  for (int node = 0; node < nodeCount; ++node) {
    const bool end = isEnd(node);
    for (std::size_t k = clusterAt[static_cast<std::size_t>(node)]; k < clusterAt[static_cast<std::size_t>(node) + 1]; ++k) {
      const int p = clusters[k];
      for (int d = 0; d < 8; ++d) {
        const int q = p + n_.at[d];
        if (At(q) == 0) {
          TraceRun(node, q, p);
        } else if (At(q) == kNode && end) {
          // Two nodes side by side: the end links them (an end has one neighbour only).
          const int other = NodeOf(q);
          if (other != node && other >= 0 && (other >= nodeCount || !isEnd(other) || node < other))
            AddRun(node, other, runPixels_.size());
        }
      }
    }
  }
  // What is left are loops without a node.
  for (int i : skeleton) {
    if (At(i) != 0) continue;
    const std::size_t begin = runPixels_.size();
    runPixels_.push_back(i);
    At(i) = kInRun;
    for (int at = i;;) {
      int next = -1;
      for (int k = 0; k < 8 && next < 0; ++k)
        if (At(at + n_.at[k]) == 0) next = at + n_.at[k];
      if (next < 0) break;
      At(next) = kInRun;
      runPixels_.push_back(next);
      at = next;
    }
    AddRun(-1, -1, begin);
  }
}

void TSkeletonGraph::RebuildEnds() {
  for (TNode& node : nodes_) node.endCount = 0;
  for (const TRun& run : runs_) {
    if (run.gone || run.from < 0) continue;
    ++Node(run.from).endCount;
    ++Node(run.to).endCount;
  }
  std::size_t at = 0;
  for (TNode& node : nodes_) {
    node.firstEnd = at;
    at += node.endCount;
    node.endCount = 0;
  }
  ends_.assign(at, -1);
  for (std::size_t r = 0; r < runs_.size(); ++r) {
    const TRun& run = runs_[r];
    if (run.gone || run.from < 0) continue;
    TNode& a = Node(run.from);
    ends_[a.firstEnd + a.endCount++] = static_cast<int>(2 * r);
    TNode& b = Node(run.to);
    ends_[b.firstEnd + b.endCount++] = static_cast<int>(2 * r + 1);
  }
}

// Removes what thinning adds to a stroke: spurs (short runs from a junction to an end, at
// most `shortRun` pixels or the stroke's width) and small loops at a junction; junctions
// joined by a run no longer than the stroke is wide become one (two strokes crossing at a
// small angle thin to two junctions close together).
void TSkeletonGraph::Prune(int shortRun) {
  RebuildEnds();
  auto degree = [&](int node) { return Node(node).endCount; };
  for (TRun& run : runs_) {
    if (run.from < 0) continue;
    const float width = std::max(Node(run.from).width, Node(run.to).width);
    const float length = static_cast<float>(run.count + 1);
    if (run.from == run.to) {
      run.gone = length <= 2 * width;
      continue;
    }
    const bool spur = (degree(run.from) == 1 && degree(run.to) >= 3) || (degree(run.to) == 1 && degree(run.from) >= 3);
    if (spur && length <= std::max(static_cast<float>(shortRun), width)) run.gone = true;
  }
  RebuildEnds();
  // Junction to junction: merge the two nodes.
  std::vector<int> root(nodes_.size());
  for (std::size_t i = 0; i < root.size(); ++i) root[i] = static_cast<int>(i);
  auto find = [&](int i) {
    while (root[static_cast<std::size_t>(i)] != i) {
      root[static_cast<std::size_t>(i)] = root[static_cast<std::size_t>(root[static_cast<std::size_t>(i)])];
      i = root[static_cast<std::size_t>(i)];
    }
    return i;
  };
  std::vector<std::size_t> ends(nodes_.size());
  for (std::size_t i = 0; i < ends.size(); ++i) ends[i] = nodes_[i].endCount;
  bool merged = false;
  for (TRun& run : runs_) {
    if (run.gone || run.from < 0 || run.from == run.to) continue;
    if (degree(run.from) < 3 || degree(run.to) < 3) continue;
    const float width = std::max(Node(run.from).width, Node(run.to).width);
    if (static_cast<float>(run.count + 1) > width) continue;
    const int a = find(run.from), b = find(run.to);
    if (a == b) {
      run.gone = true;   // inside one junction already
      continue;
    }
    // A junction is where a few strokes meet; a mesh of them (a dithered grey) stays a mesh.
    const std::size_t together = ends[static_cast<std::size_t>(a)] + ends[static_cast<std::size_t>(b)] - 2;
    if (together > kMostEnds) continue;
    ends[static_cast<std::size_t>(a)] = together;
    root[static_cast<std::size_t>(b)] = a;
    run.gone = true;
    merged = true;
  }
  if (!merged) return;
  for (std::size_t i = 0; i < nodes_.size(); ++i) {
    const int to = find(static_cast<int>(i));
    if (to == static_cast<int>(i)) continue;
    TNode& a = Node(to);
    TNode& b = nodes_[i];
    const float na = static_cast<float>(a.pixels), nb = static_cast<float>(b.pixels);
    a.r = (a.r * na + b.r * nb) / (na + nb);
    a.c = (a.c * na + b.c * nb) / (na + nb);
    a.width = std::max(a.width, b.width);
    a.pixels += b.pixels;
    b.pixels = 0;
  }
  for (TRun& run : runs_) {
    if (run.from < 0) continue;
    run.from = find(run.from);
    run.to = find(run.to);
  }
  RebuildEnds();
}

float TSkeletonGraph::Leaving(int end, float reach) {
  const TPointF c = Centre(NodeAt(end));
  TPointF far = Centre(FarNode(end));
  const std::size_t n = Run(end).count;
  for (std::size_t k = 0; k < n; ++k) {
    const TPointF p = Point(RunPixel(end, k));
    if (std::hypot(p.x - c.x, p.y - c.y) >= reach) {
      far = p;
      break;
    }
  }
  return std::atan2(far.y - c.y, far.x - c.x);
}

// At a node of two runs they go on into each other; at a junction the two runs that leave
// it most nearly opposite go on into each other while they bend by at most 45°, then the
// next such pair; the others end there.
void TSkeletonGraph::Pair() {
  constexpr float kMaxBend = std::numbers::pi_v<float> / 4;
  partner_.assign(2 * runs_.size(), -1);
  struct TPair {
    float bend;
    int a, b;
  };
  std::vector<TPair> pairs;
  float dir[kMostEnds];
  for (TNode& node : nodes_) {
    const std::size_t degree = Degree(node);
    if (degree == 2) {
      partner_[static_cast<std::size_t>(EndAt(node, 0))] = EndAt(node, 1);
      partner_[static_cast<std::size_t>(EndAt(node, 1))] = EndAt(node, 0);
      continue;
    }
    if (degree < 3 || degree > kMostEnds) continue;
    const float reach = std::clamp(2.5f * node.width, 3.0f, 20.0f);
    for (std::size_t k = 0; k < degree; ++k) dir[k] = Leaving(EndAt(node, k), reach);
    pairs.clear();
    for (std::size_t a = 0; a < degree; ++a)
      for (std::size_t b = a + 1; b < degree; ++b) {
        float d = std::fabs(dir[a] - dir[b]);
        if (d > std::numbers::pi_v<float>) d = 2 * std::numbers::pi_v<float> - d;
        const float bend = std::numbers::pi_v<float> - d;
        if (bend <= kMaxBend) pairs.push_back({bend, EndAt(node, a), EndAt(node, b)});
      }
    std::sort(pairs.begin(), pairs.end(), [](const TPair& x, const TPair& y) { return x.bend < y.bend; });
    for (const TPair& p : pairs) {
      if (partner_[static_cast<std::size_t>(p.a)] >= 0 || partner_[static_cast<std::size_t>(p.b)] >= 0) continue;
      partner_[static_cast<std::size_t>(p.a)] = p.b;
      partner_[static_cast<std::size_t>(p.b)] = p.a;
    }
  }
}

void TSkeletonGraph::AppendRun(int end, std::vector<TPointF>& out) {
  const std::size_t n = Run(end).count;
  for (std::size_t k = 0; k < n; ++k) out.push_back(Point(RunPixel(end, k)));
  out.push_back(Centre(FarNode(end)));
}

template <class Take>
void TSkeletonGraph::Lines(Take take) {
  std::vector<bool> taken(runs_.size(), false);
  TSkeletonLine line;
  // From `start` (at its node) on through every run it goes on into; stops at an end that
  // goes on into nothing or back at the start.
  auto follow = [&](int start) {
    line.points.clear();
    line.closed = false;
    line.widthA = Node(NodeAt(start)).width;
    line.points.push_back(Centre(NodeAt(start)));
    int end = start, arrived = start;
    for (;;) {
      taken[static_cast<std::size_t>(RunOf(end))] = true;
      AppendRun(end, line.points);
      arrived = end ^ 1;
      const int next = partner_[static_cast<std::size_t>(arrived)];
      if (next < 0) {
        line.widthB = Node(NodeAt(arrived)).width;
        break;
      }
      if (next == start || taken[static_cast<std::size_t>(RunOf(next))]) {
        line.closed = next == start;
        line.widthB = line.widthA;
        break;
      }
      end = next;
    }
    if (!line.closed) {
      // Ends that meet within the stroke's width: a closed stroke drawn with a gap no wider
      // than the stroke (each end of a centre line stops about half a width short of the
      // drawn end). A short hook is not closed.
      const TPointF a = line.points.front(), z = line.points.back();
      const float meet = line.widthA + line.widthB + 1;
      line.closed = std::hypot(a.x - z.x, a.y - z.y) <= meet && PolylineLength(line.points) > 4 * meet;
      if (line.closed) line.points.push_back(a);
    }
    if (line.closed) {
      line.points.back() = line.points.front();
    } else {
      // Near a free end thinning bends the line towards a corner of the stroke's end: the
      // last half width of it goes.
      auto trim = [&](int node, float width) {
        return Degree(Node(node)) == 1 ? static_cast<std::size_t>(width / 2) : 0;
      };
      const std::size_t a = trim(NodeAt(start), line.widthA), b = trim(NodeAt(arrived), line.widthB);
      if (line.points.size() > 2 * (a + b) + 2) {
        line.points.erase(line.points.end() - static_cast<std::ptrdiff_t>(b), line.points.end());
        line.points.erase(line.points.begin(), line.points.begin() + static_cast<std::ptrdiff_t>(a));
      }
    }
    take(line);
  };
  for (const TNode& node : nodes_)
    for (std::size_t k = 0; k < Degree(node); ++k) {
      const int e = EndAt(node, k);
      if (!taken[static_cast<std::size_t>(RunOf(e))] && partner_[static_cast<std::size_t>(e)] < 0) follow(e);
    }
  for (std::size_t r = 0; r < runs_.size(); ++r) {
    const TRun& run = runs_[r];
    if (run.gone || taken[r]) continue;
    if (run.from >= 0) {
      follow(static_cast<int>(2 * r));   // a loop through junctions where every run goes on
      continue;
    }
    line.points.clear();
    for (std::size_t k = 0; k < run.count; ++k) line.points.push_back(Point(runPixels_[run.begin + k]));
    line.widthA = line.widthB = WidthAt(runPixels_[run.begin]);
    line.closed = run.count > 2;
    if (line.closed) line.points.push_back(line.points.front());
    taken[r] = true;
    take(line);
  }
}

}  // namespace

std::vector<int> TVector::ThinImage(int rows, std::vector<std::uint8_t>& image, int stride) {
  if (rows < 0 || stride < 0 || image.size() < static_cast<std::size_t>(rows) * static_cast<std::size_t>(stride)) return {};
  return Thin(rows, image, stride);
}

void TVector::TraceSkeletons(std::vector<std::uint8_t>& strokes, int stride, std::vector<int> skeleton,
                             std::vector<TTracedPiece>& pieces) const {
  if (skeleton.empty()) return;
  const TNeighbours n(stride);
  DropSteps(strokes, n, skeleton);
  TSkeletonGraph graph(strokes, stride);
  graph.Build(skeleton);
  graph.Prune(params.minStitchRun);
  graph.Pair();
  graph.Lines([&](TSkeletonLine& line) {
    TraceSkeleton(line.points, line.closed, pieces);
  });
}

// One centre line (work-image columns and rows): dropped when it spans no more pixels than
// "有效定针"; then into world points, simplified and split at its corners.
void TVector::TraceSkeleton(std::vector<TPointF>& line, bool closed, std::vector<TTracedPiece>& pieces) const {
  if (static_cast<int>(line.size()) <= params.minStitchRun) return;
  std::vector<TPointF> pts;
  pts.reserve(line.size());
  for (TPointF p : line) {
    const float c = p.x - 1, r = p.y - 1;
    pts.push_back({r * pixelY + ky * c * pixelX, c * pixelX + kx * r * pixelY});
  }
  if (closed) pts.back() = pts.front();
  SimplifyPolyline(pts, 1, params.maxStep, params.largeDeviation);
  for (TTracedPiece& piece : SplitAtCorners(std::move(pts), 2)) {
    piece.centreLine = true;
    pieces.push_back(std::move(piece));
  }
}
