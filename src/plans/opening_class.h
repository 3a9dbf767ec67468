// The opening classification: classify_senkei names the opening set-up of the position as a
// senkei_code 0..49 for the side the engine thinks for, from the rooks' and kings' files, key
// squares of each camp, the hands, the previous class (current_senkei, so that a class
// sticks), the side's book_choice and, in undecided cases, a random digit. It may install
// trial castle plans while it decides; choose_castle_plan then turns the class into a plan.
#pragma once

namespace quendo {

// The class of the position for the side (a side colour; index 1/0 works too). Reads
// current_senkei as the previous class; after the bishop-line trial it leaves current_senkei
// at 8.
int classify_senkei(int side);

// The classes whose castle plan is a Yagura plan for both sides, as the rules list them:
// 2, 8, 28, 31, 32, 33, 37, 46, 49 (class 18 is not among them although its plan is one).
int is_yagura_senkei(int senkei_code);

// The random digit 0..9 of the undecided cases (the last digit of the clock's seconds); tests
// replace it to show each range.
extern int (*senkei_random_digit)();

}  // namespace quendo
