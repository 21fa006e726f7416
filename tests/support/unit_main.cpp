/*
 * Isolates the user folders before the tests run and removes them after the last.
 */
#include <gtest/gtest.h>

#include "support/test_environment.h"

int main(int argc, char** argv) {
  quillbay::test::IsolateUserFolders();
  ::testing::InitGoogleTest(&argc, argv);
  const int result = RUN_ALL_TESTS();
  quillbay::test::RemoveUserFolders();
  return result;
}
