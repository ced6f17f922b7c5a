// Object links: the stored record, pairing across sets by id, the id counter and damaged records.
#include "world/link_set.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <sstream>
#include <string>

namespace {

// A record of (own id, partner id) pairs with the count in front (or another count when given).
std::string Record(std::initializer_list<std::pair<std::uint64_t, std::uint64_t>> ends, std::int64_t count = -1) {
  std::string bytes;
  auto put = [&bytes](std::uint64_t v, int n) {
    for (int i = 0; i < n; ++i) bytes += static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  put(static_cast<std::uint64_t>(count >= 0 || count < -1 ? count : static_cast<std::int64_t>(ends.size())), 4);
  for (auto [id, partner] : ends) {
    put(id, 8);
    put(partner, 8);
  }
  return bytes;
}

bool LoadFrom(CLinkSet& set, const std::string& bytes) {
  std::istringstream in(bytes);
  return set.Load(in);
}

std::string SaveOf(const CLinkSet& set) {
  std::ostringstream out;
  EXPECT_TRUE(set.Save(out));
  return out.str();
}

class LinkSetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(WaitingLinkEndCount(), 0);
    ResetLinkIdsForTests();
  }
  void TearDown() override { EXPECT_EQ(WaitingLinkEndCount(), 0); }
};

TEST_F(LinkSetTest, AnEmptySetIsFourZeroBytes) {
  CLinkSet set;
  EXPECT_EQ(SaveOf(set), std::string(4, '\0'));
  EXPECT_TRUE(LoadFrom(set, std::string(4, '\0')));
  EXPECT_EQ(set.GetCount(), 0);
}

TEST_F(LinkSetTest, EndpointsReadInEitherOrderPairAcrossSets) {
  for (bool sameSet : {true, false}) {
    auto a = std::make_unique<CLinkSet>();
    auto b = std::make_unique<CLinkSet>();
    if (sameSet) {
      ASSERT_TRUE(LoadFrom(*a, Record({{5, 6}, {6, 5}})));
    } else {
      ASSERT_TRUE(LoadFrom(*a, Record({{5, 6}})));
      EXPECT_EQ(WaitingLinkEnd(5), a->GetEnd(0));
      ASSERT_TRUE(LoadFrom(*b, Record({{6, 5}})));
    }
    CLinkEnd* first = a->GetEnd(0);
    CLinkEnd* second = sameSet ? a->GetEnd(1) : b->GetEnd(0);
    EXPECT_EQ(first->GetId(), 5u);
    EXPECT_EQ(first->GetPartner(), second);
    EXPECT_EQ(second->GetPartner(), first);
    EXPECT_EQ(WaitingLinkEndCount(), 0);
    EXPECT_EQ(SaveOf(*a), sameSet ? Record({{5, 6}, {6, 5}}) : Record({{5, 6}}));
    // Destroying one side leaves the other unlinked, and it then stores no partner.
    if (sameSet) continue;
    b.reset();
    EXPECT_EQ(first->GetPartner(), nullptr);
    EXPECT_EQ(SaveOf(*a), Record({{5, 0}}));
  }
}

TEST_F(LinkSetTest, TheCounterPassesEveryIdRead) {
  CLinkSet set;
  ASSERT_TRUE(LoadFrom(set, Record({{3, 0}, {9, 0}})));
  EXPECT_EQ(NextLinkId(), 10u);
  CLinkSet later;
  ASSERT_TRUE(LoadFrom(later, Record({{2, 0}})));
  EXPECT_EQ(NextLinkId(), 10u);
  // Ids compare as signed numbers: one with the top bit set counts as below the counter.
  ASSERT_TRUE(LoadFrom(later, Record({{0x8000000000000001ull, 0}})));
  EXPECT_EQ(NextLinkId(), 10u);
}

TEST_F(LinkSetTest, AnEndpointWhosePartnerNeverComesWaitsUntilItGoes) {
  {
    CLinkSet set;
    ASSERT_TRUE(LoadFrom(set, Record({{4, 40}})));
    EXPECT_EQ(WaitingLinkEndCount(), 1);
    EXPECT_EQ(SaveOf(set), Record({{4, 0}}));  // never paired, so stored unlinked
    // Loading again replaces the endpoints; the old one leaves the map.
    ASSERT_TRUE(LoadFrom(set, Record({{7, 0}})));
    EXPECT_EQ(WaitingLinkEndCount(), 0);
    ASSERT_TRUE(LoadFrom(set, Record({{8, 80}})));
  }
  EXPECT_EQ(WaitingLinkEndCount(), 0);
}

TEST_F(LinkSetTest, DamagedRecordsFailAndKeepOnlyWholeEndpoints) {
  const std::string two = Record({{11, 0}, {12, 0}});
  const struct {
    std::string bytes;
    int kept;
  } cases[] = {
      {"", 0},
      {two.substr(0, 3), 0},
      {two.substr(0, 4 + 16 + 9), 0},       // the second endpoint cut short: the count tells at once
      {two.substr(0, 4 + 16), 0},           // ends after the first
      {Record({}, -1 & 0xFFFFFFFF), 0},     // count -1
      {Record({{1, 0}}, 0x7FFFFFFF), 0},    // more endpoints than bytes
      {Record({{5, 0}, {6, 0}, {5, 6}}), 2},  // an id held twice
      {Record({{5, 0}, {0, 5}}), 1},          // an id of 0, which no partner can name
  };
  for (const auto& c : cases) {
    CLinkSet set;
    ASSERT_TRUE(LoadFrom(set, Record({{1, 0}})));
    EXPECT_FALSE(LoadFrom(set, c.bytes)) << c.bytes.size();
    EXPECT_EQ(set.GetCount(), c.kept) << c.bytes.size();
  }
}

// A stream that cannot tell how much is left (as a pipe): its reads decide.
class UnseekableBuffer : public std::stringbuf {
 public:
  using std::stringbuf::stringbuf;

 protected:
  pos_type seekoff(off_type, std::ios_base::seekdir, std::ios_base::openmode) override { return pos_type(-1); }
  pos_type seekpos(pos_type, std::ios_base::openmode) override { return pos_type(-1); }
};

TEST_F(LinkSetTest, AnUnseekableRecordCutShortKeepsTheWholeEndpoints) {
  const std::string two = Record({{11, 0}, {12, 0}});
  for (std::size_t cut : {4u + 16u, 4u + 16u + 9u}) {
    UnseekableBuffer buffer(two.substr(0, cut));
    std::istream in(&buffer);
    CLinkSet set;
    EXPECT_FALSE(set.Load(in)) << cut;
    ASSERT_EQ(set.GetCount(), 1) << cut;
    EXPECT_EQ(set.GetEnd(0)->GetId(), 11u);
  }
}

TEST_F(LinkSetTest, LinkingAgainUnlinksTheEarlierPartners) {
  CLinkSet set;
  ASSERT_TRUE(LoadFrom(set, Record({{1, 2}, {2, 1}, {3, 0}})));
  CLinkEnd* one = set.GetEnd(0);
  CLinkEnd* two = set.GetEnd(1);
  CLinkEnd* three = set.GetEnd(2);
  CLinkEnd::Link(one, three);
  EXPECT_EQ(one->GetPartner(), three);
  EXPECT_EQ(three->GetPartner(), one);
  EXPECT_EQ(two->GetPartner(), nullptr);
  EXPECT_EQ(SaveOf(set), Record({{1, 3}, {2, 0}, {3, 1}}));
}

}  // namespace
