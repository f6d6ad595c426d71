/*
 * Checks the channel that carries values between threads: order, failed sends and how a receive
 * ends. A send returns nothing on success and hands the value back on failure. A receive returns
 * nothing when the channel has ended or the time is up.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "core/channel.hpp"

namespace {

using namespace std::chrono_literals;

TEST(Channel, ManyProducersDeliverEveryValueInPerSenderOrder) {
  auto [tx, rx] = core::channel<int>();
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([tx = tx, t] {
      // Each value encodes its sender and position: 2345 is item 345 of sender 2.
      for (int i = 0; i < 1000; ++i) ASSERT_FALSE(tx.send(t * 1000 + i).has_value());
    });
  }
  { auto drop = std::move(tx); }
  // Starting at -1 lets item 0 pass the strictly-greater check.
  std::vector<int> last(4, -1);
  int count = 0;
  // Ends only when the queue is empty and every sender is gone. The original was destroyed above,
  // as otherwise this loop would wait forever.
  while (auto v = rx.recv()) {
    const int t = *v / 1000;
    EXPECT_GT(*v % 1000, last[t]);
    last[t] = *v % 1000;
    ++count;
  }
  for (auto& th : threads) th.join();
  EXPECT_EQ(count, 4000);
}

TEST(Channel, SendFailsOnlyOnceClosed) {
  auto [tx, rx] = core::channel<std::string>();
  EXPECT_FALSE(tx.send("a").has_value());
  rx.close();
  auto back = tx.send("b");
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(*back, "b");
  // Values queued before the close are still delivered, then the receiver sees the end.
  EXPECT_EQ(rx.try_recv(), std::optional<std::string>("a"));
  EXPECT_EQ(rx.recv(), std::nullopt);

  auto [tx2, rx2] = core::channel<int>();
  { auto gone = std::move(rx2); }
  EXPECT_TRUE(tx2.send(1).has_value());
  EXPECT_TRUE(tx2.is_closed());
}

TEST(Channel, TimedReceive) {
  auto [tx, rx] = core::channel<int>();
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(rx.recv_for(20ms), std::nullopt);
  EXPECT_GE(std::chrono::steady_clock::now() - start, 20ms);
  std::thread later([tx = tx] {
    std::this_thread::sleep_for(5ms);
    (void)tx.send(7);
  });
  EXPECT_EQ(rx.recv_for(5s), std::optional<int>(7));
  later.join();
  // An empty queue is not the end while a sender still exists.
  EXPECT_FALSE(rx.is_finished());
  { auto drop = std::move(tx); }
  EXPECT_TRUE(rx.is_finished());
}

}  // namespace
