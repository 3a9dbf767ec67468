// The engine's plan rules live in this folder: the plan detector, whose rules fill a side's
// twelve-entry plan list with scored plans and their reason codes, and the plans built on
// that list (king-position plans, threat answers). They read the search's node state
// (src/search/) and the position stack; the candidate generators (src/movegen/) and the
// search's move selector take moves from the list. Plain C++ like the rest of quendo_core.
#pragma once
