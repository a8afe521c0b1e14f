#pragma once
// The dialogues between runs: menu, training, single and continuous tests.
#include <cstdint>

#include "engine/world.h"

namespace zerath {

enum class MenuChoice { Quit, Training, SingleTest, ContinuousTest };

// The mode menu: sets the activity for keys 1 and 3 (key 2 leaves it at Menu).
MenuChoice showMenu(World& world);
// Training prompt; back to Menu on the answer 0, otherwise meanInterval set.
void trainingDialogue(World& world);
// Start screen and first test; SingleTest.
void startSingleTest(World& world);
// Estimate of the test just run; Menu on Escape, else the next test.
void singleTestEstimate(World& world);
// Duration prompt and profile; ContinuousRun.
void continuousSetup(World& world);
// One estimate per minute; testCount grows, then Menu.
void continuousEstimates(World& world);

double rateToInterval(double rate, int16_t speed);
double randomTestRate(Random& random, int16_t speed);

}  // namespace zerath
