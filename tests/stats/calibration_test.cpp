// The calibration told apart from the noise of a short watch: sessions of
// thirty single tests, each watched for 10 s, with the rates and the
// arrivals drawn as the program draws them, answered by a perfect counter,
// by a biased observer, and with a typo among the answers.
#include "stats/calibration.h"

#include <gtest/gtest.h>

#include <cmath>

#include "activities/activities.h"
#include "core/random.h"
#include "meteors/interval.h"

namespace zerath::stats {
namespace {

constexpr int kTests = 30;
constexpr double kWatch = 10;  // seconds, at speed 1: 1000 ticks

// The shower meteors a run of the given rate shows in its first 1000
// ticks, arriving as the engine schedules them.
int meteorsShown(double rate, Random& random) {
  const double mean = rateToInterval(rate, 1);
  int shown = 0;
  for (double tick = randomInterval(mean, random); tick <= kWatch * 100;
       tick += randomInterval(mean, random))
    ++shown;
  return shown;
}

// A normal draw (Box-Muller) for an observer's own scatter.
double normal(Random& random) {
  const double u1 = 1 - random.uniform(), u2 = random.uniform();
  return std::sqrt(-2 * std::log(u1)) * std::cos(2 * M_PI * u2);
}

// An estimate as the block stores it: one decimal.
double oneDecimal(double x) { return std::round(x * 10) / 10; }

// answer(shown rate, random) gives the estimate typed; recorded: the
// record's counts are known.
template <typename Answer>
std::vector<Observation> session(uint64_t seed, bool recorded, Answer answer) {
  Random random(seed);
  std::vector<Observation> session;
  for (int i = 0; i < kTests; ++i) {
    Observation o;
    o.row = static_cast<size_t>(i);
    o.drawn = randomTestRate(random, 1);
    o.shower = meteorsShown(o.drawn, random);
    o.seconds = kWatch;
    o.counted = recorded;
    o.estimated = answer(o.shower / kWatch, random);
    if (!recorded) o.estimated = oneDecimal(o.estimated);
    session.push_back(o);
  }
  return session;
}

struct Tally {
  int sessions = 0, noCorrection = 0, covered = 0;
};

TEST(PersonalCalibration, APerfectCounterIsToldNoCorrectionIsNeeded) {
  for (bool recorded : {true, false}) {
    SCOPED_TRACE(recorded ? "with the record's counts" : "from the block alone");
    Tally t;
    for (uint64_t seed = 1; seed <= 60; ++seed) {
      Calibration c =
          calibrate(session(seed, recorded, [](double shown, Random&) { return shown; }));
      ASSERT_TRUE(c.fit.valid);
      ASSERT_GE(c.resamples, 300);
      ++t.sessions;
      t.noCorrection += !c.correctionNeeded;
      t.covered += c.a95.covers(1) && c.b95.covers(1);
    }
    EXPECT_GE(t.noCorrection, 0.95 * t.sessions) << t.noCorrection << " of " << t.sessions;
    EXPECT_GE(t.covered, 0.90 * t.sessions) << t.covered << " of " << t.sessions;
    std::printf("perfect counter, %s: no correction in %d of %d sessions, a and b covered in %d\n",
                recorded ? "record" : "block only", t.noCorrection, t.sessions, t.covered);
  }
}

TEST(PersonalCalibration, APlantedBiasIsFoundWithIntervalsThatCoverIt) {
  for (bool recorded : {true, false}) {
    SCOPED_TRACE(recorded ? "with the record's counts" : "from the block alone");
    Tally t;
    int found = 0;
    for (uint64_t seed = 100; seed < 160; ++seed) {
      // 0.8 rate^0.95, and an observer's own scatter of 15 %.
      Calibration c = calibrate(session(seed, recorded, [](double shown, Random& random) {
        return 0.8 * std::pow(shown, 0.95) * std::exp(0.15 * normal(random));
      }));
      ASSERT_TRUE(c.fit.valid);
      ++t.sessions;
      found += c.correctionNeeded;
      t.covered += c.a95.covers(0.8) && c.b95.covers(0.95);
    }
    EXPECT_GE(t.covered, 0.90 * t.sessions) << t.covered << " of " << t.sessions;
    EXPECT_GE(found, 0.90 * t.sessions) << found << " of " << t.sessions;
    std::printf("planted 0.8 rate^0.95, %s: correction in %d of %d, a and b covered in %d\n",
                recorded ? "record" : "block only", found, t.sessions, t.covered);
  }
}

TEST(PersonalCalibration, OneWildAnswerAmongThirtyIsSetAsideAndHardlyMovesTheAdvice) {
  double worst = 0;
  for (uint64_t seed = 200; seed < 220; ++seed) {
    std::vector<Observation> ordinary = session(seed, true, [](double shown, Random& random) {
      return 0.75 * shown * std::exp(0.15 * normal(random));
    });
    std::vector<Observation> withTypo = ordinary;
    Observation typo = ordinary[0];
    typo.row = kTests;
    typo.drawn = 5.8;
    typo.shower = 58;
    typo.estimated = 999.9;
    withTypo.push_back(typo);
    const Calibration before = calibrate(ordinary), after = calibrate(withTypo);
    ASSERT_EQ(after.setAside.size(), before.setAside.size() + 1);
    EXPECT_EQ(after.setAside.back(), size_t{kTests});
    ASSERT_EQ(before.corrections.size(), after.corrections.size());
    for (size_t k = 0; k < before.corrections.size(); ++k) {
      const double moved =
          std::fabs(after.corrections[k].multiplier / before.corrections[k].multiplier - 1);
      worst = std::max(worst, moved);
      EXPECT_LT(moved, 0.03) << "seed " << seed;
    }
  }
  std::printf("one wild answer among thirty: the advice moved by %.2f %% at most\n", 100 * worst);
}

TEST(PersonalCalibration, ALookThatShowedLittleWeighsLittle) {
  // Thirty ordinary answers, and one 40 % too high: from a 2 s look at 0.5
  // per second, or from a 10 s look at 20 per second.
  std::vector<Observation> good = session(7, true, [](double shown, Random& random) {
    return shown * std::exp(0.15 * normal(random));
  });
  const PowerFit alone = calibrate(good).fit;
  auto withOne = [&](double drawn, double seconds) {
    std::vector<Observation> all = good;
    Observation o;
    o.drawn = drawn;
    o.seconds = seconds;
    o.counted = true;
    o.shower = static_cast<int>(std::round(drawn * seconds));
    o.estimated = 1.4 * o.shownRate();
    all.push_back(o);
    return calibrate(all).fit;
  };
  const PowerFit shortLook = withOne(0.5, 2), longLook = withOne(20, 10);
  auto moved = [&](const PowerFit& f) { return std::fabs(std::log(f.at(20) / alone.at(20))); };
  EXPECT_GT(moved(longLook), 0.002);
  EXPECT_LT(moved(shortLook), moved(longLook) / 3);
}

TEST(PersonalCalibration, TheNoiseFloorComesFromTheCountsOrFromATypicalWatch) {
  Observation counted;
  counted.drawn = 2;
  counted.counted = true;
  counted.seconds = 10;
  counted.shower = 25;  // 2.5 shown where 2 was drawn: 25 %
  Observation uncounted;
  uncounted.drawn = 1;  // 10 meteors expected in a typical watch: 1 / sqrt(10)
  EXPECT_NEAR(noiseFloorPercent({counted}), 25, 1e-9);
  EXPECT_NEAR(noiseFloorPercent({uncounted}), 100 / std::sqrt(10.0), 1e-9);
  EXPECT_NEAR(noiseFloorPercent({counted, uncounted}), std::sqrt((625 + 1000) / 2.0), 1e-9);
}

}  // namespace
}  // namespace zerath::stats
