/*
 * Checks the queue's first-in first-out order and its 32-slot cap. Checks its cut at 259
 * characters, and that an insert after a read lands behind the waiting messages.
 */
#include "engine/core/MessageQueue.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/os/WideText.h"

TEST(MessageQueue, KeepsTheFirst32InOrderAndDropsTheRest) {
  MessageQueue q;
  // Messages M32 to M39 arrive with the queue full and are dropped before any formatting.
  for (int i = 0; i < 40; ++i) q.InsertFormatted(u"M%i", i);
  ASSERT_EQ(q.Count(), 32);
  for (int i = 0; i < 32; ++i) {
    char16_t* t = q.TakeFirst();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(ToUtf8(t), std::string("M").append(std::to_string(i)));
    MessageQueue::FreeText(t);
  }
  EXPECT_EQ(q.Count(), 0);
  EXPECT_EQ(q.TakeFirst(), nullptr);
  q.RemoveFirst();  // on an empty queue: nothing
  EXPECT_EQ(q.Count(), 0);
}

TEST(MessageQueue, CutsLongMessagesTo259Characters) {
  MessageQueue q;
  WString longText(300, u'a');
  // Index 258 is the 259th character, so 'b' must be the last one kept and 'c' must be cut.
  longText[258] = u'b';
  longText[259] = u'c';
  q.Insert(longText.c_str());
  WString got = q.Peek();
  EXPECT_EQ(got.size(), 259u);
  EXPECT_EQ(got.back(), u'b');
}

TEST(MessageQueue, InsertAfterAReadGoesBehindTheWaitingOnes) {
  MessageQueue q;
  q.Insert(u"one");
  q.Insert(u"two");
  MessageQueue::FreeText(q.TakeFirst());
  q.Insert(u"three");
  EXPECT_EQ(WString(q.Peek()), u"two");
  MessageQueue::FreeText(q.TakeFirst());
  EXPECT_EQ(WString(q.Peek()), u"three");
}
