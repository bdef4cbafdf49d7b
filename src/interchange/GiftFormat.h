#pragma once

#include "interchange/Interchange.h"

// GIFT: questions in plain text with their answers in braces ("{=right ~wrong}"), separated by
// blank lines; weights ("~%50%"), feedback ("#"), general feedback ("####"), categories
// ("$CATEGORY:") and comment lines ("//").
namespace Interchange {
void readGift(const QByteArray& data, Collector& collector);
QByteArray writeGift(const QList<Item>& items);
// How much the text looks like GIFT: the number of its answer blocks and categories.
int giftScore(const QString& text);
} // namespace Interchange
