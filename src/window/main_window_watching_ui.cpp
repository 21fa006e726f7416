// The main window's side of "следить за блогом": the watch made beside the
// post's reading, its switch and status in "сервисы", the one offer when a
// blog's address is first given, and a new entry's "объявить" into the
// fields.
#include "instance/window_activation_ui.h"
#include "page_reading/post_reading_ui.h"
#include "teaching/teach_bar_ui.h"
#include "widgets/message_boxes_ui.h"
#include "window/blog_watching_ui.h"
#include "window/main_window_ui.h"
#include "window/services_dialog_ui.h"

namespace quillbay {

void MainWindow::CreateWatching() {
  BlogWatching::Hooks hooks;
  hooks.takeEntry = [this](const PostTexts& texts) { postReading_->TakeTexts(texts); };
  hooks.bringForward = [this] { PresentWithActivationToken(*this, ""); };
  hooks.openPublishing = [this] { OpenPublishing(); };
  hooks.statusChanged = [this] { ShowWatchingInDialog(); };
  hooks.newEntries = [this](const std::vector<PostTexts>& entries) { AnnounceByItself(entries); };
  // Its strip goes below the page's reading bar, above the page.
  blogWatching_ = std::make_unique<BlogWatching>(this, ui_.teachBar->GetContainingSizer(), 2,
                                                 history_.get(), std::move(hooks));
  blogWatching_->SetBlog(choices_.blogAddress);
  if (choices_.watchBlog) blogWatching_->SetOn(true, false);
}

void MainWindow::SetWatching(bool on) {
  if (on == choices_.watchBlog) return;
  choices_.watchBlog = on;
  // Turned on by hand, it needs no offer any more.
  choices_.watchOffered = true;
  KeepServiceChoices();
  blogWatching_->SetOn(on, true);
}

void MainWindow::OfferWatching() {
  if (choices_.watchOffered || choices_.watchBlog || choices_.blogAddress.empty()) return;
  choices_.watchOffered = true;
  KeepServiceChoices();
  if (ShowOfferBox("Следить за блогом? Пока программа открыта, она раз в 15 минут читает ленту "
                   "блога и сообщает о каждой новой записи, чтобы её можно было сразу объявить. "
                   "Выключить это можно в окне «сервисы».",
                   "следить"))
    SetWatching(true);
  ShowWatchingInDialog();
}

void MainWindow::ShowWatchingInDialog() {
  if (servicesDialog_) servicesDialog_->ShowWatching(choices_.watchBlog, blogWatching_->Status());
}

}  // namespace quillbay
