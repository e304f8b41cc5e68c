#include "app/controller/layout/frame_navigation.h"

#include <glib.h>

#include <algorithm>

namespace app {

FrameNavigation::~FrameNavigation() {
  for (const auto& pending : pending_) g_source_remove(pending->source);
}

void FrameNavigation::replace_all_later(std::string route) {
  schedule(Mode::replace_all, std::move(route));
}

void FrameNavigation::replace_top_later(std::string route) {
  schedule(Mode::replace_top, std::move(route));
}

void FrameNavigation::back_or_replace_later(std::string route) {
  schedule(Mode::back_or_replace, std::move(route));
}

void FrameNavigation::push_later(std::string route) {
  schedule(Mode::push, std::move(route));
}

std::string FrameNavigation::current_url() const {
  return navigator_.current_route().value_or("/");
}

void FrameNavigation::schedule(Mode mode, std::string route) {
  auto pending = std::make_unique<Pending>();
  pending->owner = this;
  pending->mode = mode;
  pending->route = std::move(route);
  pending->source = g_idle_add_full(G_PRIORITY_DEFAULT, &FrameNavigation::fire, pending.get(), nullptr);
  pending_.push_back(std::move(pending));
}

int FrameNavigation::fire(void* data) {
  auto* raw = static_cast<Pending*>(data);
  FrameNavigation* self = raw->owner;
  auto it = std::find_if(self->pending_.begin(), self->pending_.end(),
                         [raw](const std::unique_ptr<Pending>& p) { return p.get() == raw; });
  if (it == self->pending_.end()) return G_SOURCE_REMOVE;
  std::unique_ptr<Pending> pending = std::move(*it);
  self->pending_.erase(it);
  switch (pending->mode) {
    case Mode::replace_all:
      self->navigator_.off_all(pending->route);
      break;
    case Mode::replace_top:
      self->navigator_.off(pending->route);
      break;
    case Mode::push:
      self->navigator_.to(pending->route);
      break;
    case Mode::back_or_replace:
      if (!self->navigator_.back()) self->navigator_.off(pending->route);
      break;
  }
  return G_SOURCE_REMOVE;
}

}  // namespace app
