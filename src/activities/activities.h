#pragma once
// The dialogues between runs: menu, training, single and continuous tests.
#include <cstdint>

#include "engine/world.h"

namespace zerath {

enum class MenuChoice { Quit, Training, SingleTest, ContinuousTest };

// The mode menu: sets activity for keys 1..3 (key 2 leaves it at 0).
MenuChoice showMenu(World& world);
// Training prompt; activity 0 on the answer 0, otherwise meanInterval set.
void trainingDialogue(World& world);
// Start screen and first test; activity 2.
void startSingleTest(World& world);
// Estimate of the test just run; activity 0 on Escape, else the next test.
void singleTestEstimate(World& world);
// Duration prompt and profile; activity 3.
void continuousSetup(World& world);
// One estimate per minute; testCount grows, activity 0.
void continuousEstimates(World& world);

double rateToInterval(double rate, int16_t speed);
double randomTestRate(Random& random, int16_t speed);

}  // namespace zerath
