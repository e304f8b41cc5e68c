// The account self-deletion in progress, shared by the deletion forms, the
// profile controllers and the landing after a sign-in: the challenge of the
// request that was made, and the marker of a re-authentication the user left
// for. One instance lives in the service locator for the whole process.
#pragma once

#include <cstdint>
#include <optional>

#include "app/core/async/ui_scope.h"
#include "app/domain/entities/self_deletion.h"

namespace app {

class SelfDeletionState {
 public:
  SelfDeletionState() = default;
  SelfDeletionState(const SelfDeletionState&) = delete;
  SelfDeletionState& operator=(const SelfDeletionState&) = delete;

  const std::optional<SelfDeletionChallenge>& pending_challenge() const noexcept { return challenge_; }
  bool reauth_pending() const noexcept { return reauth_pending_; }

  void set_pending_challenge(std::optional<SelfDeletionChallenge> challenge) {
    challenge_ = std::move(challenge);
  }
  // The user leaves for a re-authentication with this challenge pending.
  void begin_reauth(SelfDeletionChallenge challenge) {
    challenge_ = std::move(challenge);
    reauth_pending_ = true;
  }
  void clear() {
    challenge_.reset();
    reauth_pending_ = false;
    owner_ = 0;
  }

  // The deletion form that now answers for the pending request: each form
  // that receives or adopts the challenge takes it over, so a form left
  // behind (a dialog still open under the deletion page after the
  // re-authentication) no longer cancels the request when it goes.
  std::uint64_t claim() { return owner_ = ++last_owner_; }
  bool owned_by(std::uint64_t token) const noexcept { return token != 0 && owner_ == token; }
  // The landing after a sign-in: true once when a re-authentication was
  // pending with a challenge; the marker is cleared, the challenge stays for
  // the deletion page.
  bool take_reauth() {
    if (!reauth_pending_ || !challenge_) return false;
    reauth_pending_ = false;
    return true;
  }

  // Work that must outlive the views of the deletion: the way to the
  // sign-in page after a deletion, the cancellation of a dropped request.
  UiScope& scope() noexcept { return scope_; }

  // The process-wide instance (registered by the profile's wiring).
  static SelfDeletionState& instance();

 private:
  std::optional<SelfDeletionChallenge> challenge_;
  bool reauth_pending_ = false;
  std::uint64_t owner_ = 0;
  std::uint64_t last_owner_ = 0;
  UiScope scope_;  // last: dies first
};

}  // namespace app
