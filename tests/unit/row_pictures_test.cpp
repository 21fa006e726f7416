// The pictures chosen for a row, as the draft keeps them: read back exactly,
// an entry this program did not write passed over, and never more files
// than the network takes.
#include "publishing/row_pictures.h"

#include <gtest/gtest.h>

namespace quillbay {
namespace {

TEST(RowPictures, EveryChoiceComesBackExactly) {
  const RowPictures choices[] = {
      {},
      {PictureSource::kPage, "", {}},
      {PictureSource::kPage, "Обложка: кот на окне", {}},
      {PictureSource::kFiles,
       "",
       {{"/home/анна/a \"b\".png", "Описание\nв две строки"}, {"/tmp/c.webp", ""}}},
  };
  for (const RowPictures& chosen : choices) {
    const std::string kept = RowPicturesText(chosen);
    SCOPED_TRACE(kept);
    EXPECT_EQ(kept.find('\n'), std::string::npos) << "one line of the settings file";
    const auto read = ReadRowPictures(kept);
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, chosen);
  }
}

TEST(RowPictures, AnEntryNotWrittenByTheProgramIsPassedOver) {
  const char* entries[] = {
      "",
      "not json",
      "[]",
      R"({"files":[]})",
      R"({"source":"camera"})",
      R"({"source":1})",
      R"({"source":"files","files":{}})",
      R"({"source":"files","files":[{"path":"/a.png"}]})",
      R"({"source":"files","files":[{"path":"","alt":""}]})",
      R"({"source":"files","files":[{"path":5,"alt":""}]})",
      R"({"source":"page","pageAlt":7})",
  };
  for (const char* entry : entries) EXPECT_FALSE(ReadRowPictures(entry)) << entry;
}

TEST(RowPictures, FilesPastWhatTheNetworkTakesAreLeftOut) {
  RowPictures chosen{PictureSource::kFiles, "", {}};
  for (int i = 0; i < 6; ++i) chosen.files.push_back({"/p/" + std::to_string(i) + ".png", "alt"});
  const auto read = ReadRowPictures(RowPicturesText(chosen), 4);
  ASSERT_TRUE(read);
  ASSERT_EQ(read->files.size(), 4u);
  EXPECT_EQ(read->files.back().path, "/p/3.png");
}

TEST(RowPictures, WhatWentIsSaidInRussianForms) {
  struct Case {
    std::size_t pictures, posts;
    const char* said;
  };
  const Case cases[] = {
      {0, 1, ""},
      {1, 1, "1 картинка"},
      {2, 1, "2 картинки"},
      {4, 1, "4 картинки"},
      {5, 1, "5 картинок"},
      {10, 1, "10 картинок"},
      {11, 1, "11 картинок"},
      {21, 1, "21 картинка"},
      {0, 2, "цепочка из 2 постов"},
      {0, 21, "цепочка из 21 поста"},
      {2, 3, "цепочка из 3 постов, 2 картинки"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(PostedDetail(c.pictures, c.posts), c.said) << c.pictures << " " << c.posts;
}

}  // namespace
}  // namespace quillbay
