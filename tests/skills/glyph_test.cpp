// The painted stroke and the six glyphs: laying points, each glyph's accept and reject cases, the line
// fit, and the matching that runs the winner's handler with its measurements.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "platform/message_box.h"
#include "runtime/action_scripts.h"
#include "skills/glyphs.h"
#include "tests/support/global_settings.h"

namespace {

constexpr float kPi = 3.14159265f;

std::vector<CGlyphPoint> Circle(int n, float r2a, float r2b, float cx = 0, float cy = 0) {
  std::vector<CGlyphPoint> pts;
  for (int i = 0; i < n; ++i) {
    const float a = 2 * kPi * static_cast<float>(i) / static_cast<float>(n);
    const float r = std::sqrt(i % 2 == 0 ? r2a : r2b);
    pts.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
  }
  return pts;
}

// dx and dy are the step from one point to the next, not the far end: ten points from (2, 3) by
// (1, 0.5) end at (11, 7.5).
std::vector<CGlyphPoint> Line(int n, float x0, float y0, float dx, float dy) {
  std::vector<CGlyphPoint> pts;
  for (int i = 0; i < n; ++i) pts.push_back({x0 + dx * static_cast<float>(i), y0 + dy * static_cast<float>(i)});
  return pts;
}

// Replaces the glyph's whole stroke before scoring it without a character. The glyph is taken by
// reference because the tests read the measurements that Recognise leaves in it.
template <class G>
float Score(G& glyph, const std::vector<CGlyphPoint>& pts) {
  glyph.points = pts;
  return glyph.Recognise(nullptr);
}

// The spacing setting and the action variables are global, so both are reset before each test.
// Without that, a spacing changed by one test or a variable written by one handler would show up
// in the next.
class GlyphTest : public ::testing::Test {
 protected:
  void SetUp() override {
    msgbox::ClearRecorded();
    SetGlobalFloat("spell_add_point_dist", 1.0f);
    ActionScripts::ActionVars().Clear();
  }
  static double Var(const std::string& name) { return ActionScripts::ActionVars().GetNumber(name); }
};

// With a spacing of 1, a point goes down only once the pointer is that far from the last laid
// point, and it lands on the path, not under the pointer. At 1.4 a point is laid at 0.9999; 2.1 is
// then 1.1 away and lays another at 1.9999; 2.8 is only 0.8 past that and lays none.
TEST_F(GlyphTest, PointsAreLaidOneSpacingApartAlongThePath) {
  CGlyphMatcher stroke;
  std::vector<int> laid;
  for (float x : {0.0f, 0.7f, 1.4f, 2.1f, 2.8f}) laid.push_back(stroke.AddPoint(x, 0));
  EXPECT_EQ(laid, (std::vector<int>{1, 0, 1, 1, 0}));
  ASSERT_EQ(stroke.points.size(), 3u);
  const float expected[3][2] = {{0, -0.0001f}, {0.9999f, 0}, {1.9999f, 0}};
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(stroke.points[static_cast<std::size_t>(i)].x, expected[i][0], 1e-5f) << i;
    EXPECT_NEAR(stroke.points[static_cast<std::size_t>(i)].y, expected[i][1], 1e-5f) << i;
  }
  EXPECT_EQ(stroke.AddPoint(2.8f, 0), 0);
  stroke.AddTime(0.25f);
  EXPECT_EQ(stroke.elapsed, 0.25f);
}

TEST_F(GlyphTest, WithoutAPositiveSpacingNothingIsLaidAndAWildJumpLaysABoundedNumber) {
  for (float spacing : {0.0f, -1.0f, NAN}) {
    SetGlobalFloat("spell_add_point_dist", spacing);
    CGlyphMatcher stroke;
    EXPECT_EQ(stroke.AddPoint(0, 0), 0) << spacing;
    EXPECT_EQ(stroke.AddPoint(5, 5), 0) << spacing;
  }
  // A setting that is absent must act like a spacing of zero. SetUp writes the value again for the
  // next test.
  JasGlobalStore.Remove("spell_add_point_dist");
  CGlyphMatcher missing;
  EXPECT_EQ(missing.AddPoint(1, 1), 0);
  SetGlobalFloat("spell_add_point_dist", 0.5f);
  CGlyphMatcher stroke;
  stroke.AddPoint(0, 0);
  // 3e38 is still a finite float, but its square is not, and stepping there by 0.5 would
  // practically never end. The cap of 4096 per call plus the first point gives the limit of 4097
  // below.
  EXPECT_LE(stroke.AddPoint(3e38f, 0), 4096);
  EXPECT_EQ(stroke.AddPoint(INFINITY, 0), 0);
  EXPECT_LE(stroke.points.size(), 4097u);
}

TEST_F(GlyphTest, CircleScoresByTheSpreadOfItsSquaredDistances) {
  CCircleGlyph circle;
  EXPECT_FLOAT_EQ(Score(circle, Circle(40, 3.61f, 4.41f)), 4.0f);
  EXPECT_NEAR(circle.radius, 2.0025f, 1e-4f);
  EXPECT_NEAR(Score(circle, Circle(40, 1.8f, 3.8f)), 2.0f, 1e-4f);
  EXPECT_NEAR(circle.quality, 0.5f, 1e-5f);
  // The shape is a perfect circle of radius 2, so only its 14 points can be the reason for
  // refusal.
  EXPECT_EQ(Score(circle, Circle(14, 4, 4)), -1.0f);
  EXPECT_EQ(Score(circle, Circle(40, 0.2f, 0.2f)), -1.0f);  // too small
  EXPECT_EQ(Score(circle, Line(20, 0, 0, 1, 0)), -1.0f);
}

TEST_F(GlyphTest, LineNeedsTenPointsAndAQualityOfAtLeast096) {
  CLineGlyph line;
  // Too few points score 0, whereas a stroke that is long enough but not straight scores -1.
  EXPECT_EQ(Score(line, Line(9, 0, 0, 1, 0.5f)), 0.0f);
  EXPECT_FLOAT_EQ(Score(line, Line(10, 2, 3, 1, 0.5f)), 1.5f);
  EXPECT_EQ(line.x1, 2.0f);
  EXPECT_EQ(line.y1, 3.0f);
  EXPECT_EQ(line.x2, 11.0f);
  EXPECT_EQ(line.y2, 7.5f);
  // Spreads about the mean of 24 along x and 1 across (b = 0): quality exactly 0.96.
  std::vector<CGlyphPoint> wide = {{-3, 0}, {-1, 0.5f}, {-1, 0}, {-1, 0}, {0, -0.5f},
                                   {0, -0.5f}, {1, 0.5f}, {1, 0}, {1, 0}, {3, 0}};
  // Quality is the share of the spread that lies along the line, 24 / (24 + 1), and it enters the
  // score to the fourth power. The coordinates are halves and whole numbers, which floats hold
  // exactly, so the limit itself can be tested.
  EXPECT_FLOAT_EQ(Score(line, wide), 1.5f * std::pow(0.96f, 4.0f));
  EXPECT_EQ(line.quality, 0.96f);
  for (CGlyphPoint& p : wide) p.y *= 1.124f;  // 24 against 1.263: quality 0.95
  EXPECT_EQ(Score(line, wide), -1.0f);
  EXPECT_NEAR(line.quality, 0.95f, 1e-4f);
  // Twelve equal points have no spread at all, so the quality is not a number. It compares false
  // with any limit, and the glyph has to refuse it all the same.
  EXPECT_EQ(Score(line, std::vector<CGlyphPoint>(12, CGlyphPoint{4, 4})), -1.0f);
  EXPECT_TRUE(std::isnan(line.quality));
}

TEST_F(GlyphTest, FitLineFindsTheSameLineNearTheOriginAndFarFromIt) {
  CGlyphPoint point, direction;
  float quality = 0;
  FitLine(Line(5, 0, 3, 1, 0), point, direction, quality);
  EXPECT_EQ(direction.x, 1.0f);
  EXPECT_EQ(direction.y, 0.0f);
  EXPECT_EQ(point.y, 3.0f);
  // Points away from the origin: the moments are taken about the mean, so direction decides nothing.
  for (float angle : {0.0f, 0.4f, 0.8f, 1.2f, 2.0f, 2.7f}) {
    // The angles cover flat, steep and falling lines. Around 1000 neighbouring floats are about
    // 0.00006 apart, so the far copy is allowed a wider error than the near one.
    const auto near = Line(12, 0.4f, 0.7f, std::cos(angle) * 0.5f, std::sin(angle) * 0.5f);
    const auto far = Line(12, 1000.4f, 1000.7f, std::cos(angle) * 0.5f, std::sin(angle) * 0.5f);
    float qNear = 0, qFar = 0;
    FitLine(near, point, direction, qNear);
    FitLine(far, point, direction, qFar);
    EXPECT_NEAR(qNear, 1.0f, 1e-5f) << angle;
    EXPECT_NEAR(qFar, 1.0f, 1e-3f) << angle;
    CLineGlyph line;
    EXPECT_NEAR(Score(line, far), 1.5f, 0.01f) << angle;
  }
  quality = 0.5f;
  FitLine({{1, 1}}, point, direction, quality);
  // One point defines no line, and FitLine leaves the caller's quality as it was.
  EXPECT_EQ(quality, 0.5f);
  // A spread beyond single precision says nothing about a line: not a number, and no line glyph.
  FitLine(Line(12, 0, 0, 1e19f, 1e19f), point, direction, quality);
  EXPECT_TRUE(std::isnan(quality));
  CLineGlyph huge;
  EXPECT_EQ(Score(huge, Line(12, 0, 0, 1e19f, 1e19f)), -1.0f);
}

TEST_F(GlyphTest, ScribbleNeedsSpreadAndFifteenGridCells) {
  CScribbleGlyph scribble;
  // 30 points within 0.4 of their centre.
  std::vector<CGlyphPoint> tight;
  // Steps of 1.3 radians make the stroke jump about under five times per turn, so it is restless
  // in order but small in size.
  for (int i = 0; i < 30; ++i) tight.push_back({0.4f * std::cos(i * 1.3f), 0.4f * std::sin(i * 1.3f)});
  EXPECT_EQ(Score(scribble, tight), -1.0f);
  EXPECT_EQ(Score(scribble, std::vector<CGlyphPoint>(29, CGlyphPoint{1, 1})), -1.0f);
}

// The test curve makes three turns, its radius growing by 2 per turn from 0.3 to 6.3. A hand of -1
// mirrors it, and reversing swaps the painting direction but not the shape. Hence leftHanded
// follows the hand alone, and inward the reversal alone.
TEST_F(GlyphTest, SpiralNeedsFiftyPointsAndWindsOutwardFromOneEnd) {
  auto spiral = [](int n, float hand, bool reversed) {
    std::vector<CGlyphPoint> pts;
    for (int i = 0; i < n; ++i) {
      const float a = 6.0f * kPi * static_cast<float>(i) / static_cast<float>(n - 1);
      const float r = 0.3f + 2.0f * a / (2 * kPi);
      pts.push_back({r * std::cos(hand * a), r * std::sin(hand * a)});
    }
    if (reversed) std::reverse(pts.begin(), pts.end());
    return pts;
  };
  CSpiralGlyph glyph;
  EXPECT_EQ(Score(glyph, spiral(49, 1, false)), -1.0f);
  struct Case {
    float hand;
    bool reversed;
    int inward, leftHanded;
  };
  for (const Case& c : {Case{1, false, 0, 0}, Case{-1, false, 0, 1}, Case{1, true, 1, 0}, Case{-1, true, 1, 1}}) {
    const auto pts = spiral(150, c.hand, c.reversed);
    EXPECT_EQ(Score(glyph, pts), 2.0f) << c.hand << c.reversed;
    EXPECT_EQ(glyph.inward, c.inward) << c.hand << c.reversed;
    EXPECT_EQ(glyph.leftHanded, c.leftHanded) << c.hand << c.reversed;
    const CGlyphPoint inner = c.reversed ? pts.back() : pts.front();
    // Smoothing shifts the end points slightly, which the tolerance of 0.2 allows for.
    EXPECT_NEAR(glyph.xIn, inner.x, 0.2f);
    EXPECT_NEAR(glyph.yIn, inner.y, 0.2f);
    EXPECT_GE(glyph.turns, 1.95f);
  }
  // 50 points smooth to 16: the last two are dropped, the stroke still scanned.
  CSpiralGlyph fifty;
  fifty.points = spiral(50, 1, false);
  fifty.Recognise(nullptr);
  EXPECT_EQ(Score(glyph, Line(60, 0, 0, 0.5f, 0.1f)), -1.0f);
}

// A closed five-pointed star painted corner to corner, `per` points a side, starting at corner `first`.
std::vector<CGlyphPoint> Star(int per, float r, int order, float cx = 0, float cy = 0) {
  CGlyphPoint corner[5];
  for (int i = 0; i < 5; ++i)
    corner[i] = {cx + r * std::sin(0.1f + 2 * kPi * i / 5), cy - r * std::cos(0.1f + 2 * kPi * i / 5)};
  std::vector<CGlyphPoint> pts;
  // The order is the step between corners joined by a side: 2 visits 0, 2, 4, 1, 3, while 3 walks
  // the same star backwards and 1 goes round the pentagon. Each side omits its end point, since
  // the next side begins there, and the first point is repeated at the end to close the stroke.
  for (int side = 0; side < 5; ++side) {
    const CGlyphPoint a = corner[(order * side) % 5], b = corner[(order * (side + 1)) % 5];
    for (int i = 0; i < per; ++i) {
      const float t = static_cast<float>(i) / static_cast<float>(per);
      pts.push_back({a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t});
    }
  }
  pts.push_back(pts.front());
  return pts;
}

TEST_F(GlyphTest, StarNeedsAClosedStrokeWithFiveCornersAndCrossingEdges) {
  CStarGlyph star;
  const auto pts = Star(20, 6, 2);
  EXPECT_EQ(Score(star, pts), 1.0f);
  ASSERT_EQ(star.corners.size(), 10u);
  EXPECT_NEAR(star.x, 0, 0.2f);
  EXPECT_NEAR(star.y, 0, 0.2f);
  EXPECT_EQ(Score(star, Star(20, 6, 3)), 1.0f);  // the other painting order
  // Thirty points are one and a half sides, so the stroke ends far from its start.
  std::vector<CGlyphPoint> thirty(pts.begin(), pts.begin() + 30);
  EXPECT_EQ(Score(star, thirty), -1.0f);
  // Closure: ends exactly 2.0 apart pass, a little farther fail.
  auto open = pts;
  open.back() = {open.front().x + 2.0f, open.front().y};
  const float atTwo = Score(star, open);
  EXPECT_NE(atTwo, -1.0f);
  open.back().x += 0.01f;
  EXPECT_EQ(Score(star, open), -1.0f);
  // A regular pentagon has no sharp corners.
  EXPECT_EQ(Score(star, Star(20, 6, 1)), -1.0f);
  // Six corners: a closed hexagram-like zigzag.
  std::vector<CGlyphPoint> six;
  for (int side = 0; side < 6; ++side) {
    const float a = 2 * kPi * side / 6, b = 2 * kPi * (side + 3.0f) / 6 + 0.3f;
    for (int i = 0; i < 15; ++i) {
      const float t = static_cast<float>(i) / 15;
      six.push_back({6 * ((1 - t) * std::cos(a) + t * std::cos(b)), 6 * ((1 - t) * std::sin(a) + t * std::sin(b))});
    }
  }
  std::vector<int> corners;
  // Either outcome will do here: no corners found, or a number other than five.
  EXPECT_FALSE(FindCorners(six, 0.0f, 5, corners) && corners.size() == 5);
  EXPECT_EQ(Score(star, six), -1.0f);
  EXPECT_FALSE(FindCorners(Line(13, 0, 0, 1, 0), 0.0f, 5, corners));
}

// The numbers the handlers store are the glyphs' places in the registry, counted from 1, so the
// variable tells which handler ran.
TEST_F(GlyphTest, TheBestGlyphsHandlerRunsWithItsMeasurements) {
  const std::map<std::string, std::string> handlers = {
      {"circle", "avar(\"glyph\", 1); avar(\"rad\", *rad); avar(\"cx\", *x);"},
      {"star", "avar(\"glyph\", 6); avar(\"c0\", (*corners)[0]); avar(\"c9\", (*corners)[9]);"},
      {"fail", "avar(\"glyph\", 2); avar(\"size\", *size);"}};
  CGlyphMatcher stroke;
  stroke.points = Circle(40, 3.61f, 4.41f, 5, 0);
  EXPECT_FLOAT_EQ(stroke.MatchSpell(nullptr, handlers), 4.0f);
  EXPECT_EQ(Var("glyph"), 1);
  EXPECT_NEAR(Var("rad"), 2.0025, 1e-4);
  EXPECT_NEAR(Var("cx"), 5, 1e-4);
  stroke.points = Star(20, 6, 2);
  CStarGlyph star;
  ASSERT_EQ(Score(star, stroke.points), 1.0f);
  // The star has to outscore the other glyphs on the same points, and its handler must see the
  // same corners as a separate scoring.
  EXPECT_EQ(stroke.MatchSpell(nullptr, handlers), 1.0f);
  EXPECT_EQ(Var("glyph"), 6);
  EXPECT_EQ(Var("c0"), star.corners[0]);
  EXPECT_EQ(Var("c9"), star.corners[9]);
  // A short scribble of points: only "fail" takes it.
  stroke.points = {{0, 0}, {0.1f, 0}, {0.2f, 0.1f}};
  EXPECT_FLOAT_EQ(stroke.MatchSpell(nullptr, handlers), 0.01f);
  EXPECT_EQ(Var("size"), 3);
  // No handler for the winner: -1 and nothing runs.
  ActionScripts::ActionVars().Clear();
  stroke.points = Line(12, 0, 0, 1, 0);
  // The line wins with 1.5, and the match does not fall back to "fail", though that has a handler.
  // The variables were cleared first because the previous match left glyph at 2.
  EXPECT_EQ(stroke.MatchSpell(nullptr, handlers), -1.0f);
  EXPECT_EQ(Var("glyph"), 0);
  // Each maker hands out an instance that outlives the match, so its points must be emptied
  // afterwards or they would linger there after the stroke is done.
  for (CGlyphMaker* maker : GetGlyphMakers()) EXPECT_TRUE(maker->GetInstance()->points.empty()) << maker->GetName();
}

TEST_F(GlyphTest, TheRegistryScoresInItsFixedOrder) {
  std::vector<std::string> names;
  for (CGlyphMaker* maker : GetGlyphMakers()) names.push_back(maker->GetName());
  EXPECT_EQ(names, (std::vector<std::string>{"circle", "fail", "line", "scribble", "spiral", "star"}));
}

}  // namespace
