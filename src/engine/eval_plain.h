// The plain evaluator: rank masks per suit and small tables by rank mask. Slower than
// Evaluate7, it decides five- and six-card hands, builds the tables of the fast one at
// start-up and is the reference the fast one is checked against.
#pragma once

#include <span>

#include "engine/eval.h"

namespace engine {

// The value of five to seven distinct cards, exactly as Evaluate gives it.
HandValue EvaluatePlain(std::span<const Card> cards);

}  // namespace engine
