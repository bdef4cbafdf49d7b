#pragma once
#include <QList>
#include <array>
#include <cstdint>
// Answer state of one item of the running exam.
struct ItemState {
    std::array<bool, 6> Chosen {};
    bool Marked = false;
    std::uint8_t Correct = 0; // 1 when the chosen flags equal the key flags
    std::int32_t Section = 0;
};
using ItemStates = QList<ItemState>;
enum SessionMode : std::int32_t { NoExam = 0, ExamRunning = 1, AnswersShown = 3 };
