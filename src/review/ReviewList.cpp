/*
 * Builds the review list's entries from the per-item states, in the order of the states and
 * numbered from 1. caption and a status function are applied to each item. progressList and
 * resultList run the same loop and differ only in the status function they pass.
 */
#include "ReviewList.h"

#include <algorithm>

namespace ReviewList {

QString caption(int itemNumber, const ItemState& state)
{
    QString text = QString::number(itemNumber) + QStringLiteral("  ");
    // Only the first six choices are read. For item 7 with B and D chosen the caption is "7  BD";
    // with nothing chosen it is "7  " with the two blanks.
    for (int i = 0; i < 6; ++i) {
        if (state.Chosen[size_t(i)])
            text += QChar(u'A' + i);
    }
    return text;
}

int progressStatus(const ItemState& state)
{
    if (state.Marked)
        return Marked;
    const bool answered
        = std::any_of(state.Chosen.begin(), state.Chosen.end(), [](bool b) { return b; });
    return answered ? Complete : Incomplete;
}

int resultStatus(const ItemState& state)
{
    // Any value other than 1 gives the cross, and Marked plays no part.
    return state.Correct == 1 ? Complete : Incorrect;
}

namespace {
    template <typename StatusOf> QList<Entry> entries(const ItemStates& states, StatusOf statusOf)
    {
        QList<Entry> out;
        out.reserve(states.size());
        for (qsizetype i = 0; i < states.size(); ++i)
            out.append({ caption(int(i) + 1, states[i]), statusOf(states[i]) });
        return out;
    }
} // namespace

QList<Entry> progressList(const ItemStates& states)
{
    return entries(states, progressStatus);
}

QList<Entry> resultList(const ItemStates& states)
{
    return entries(states, resultStatus);
}

} // namespace ReviewList
