# Sourced by .ci/run and the CI legs that work in a clone of their own.
#
# fresh_clone FOLDER: a clone of the commit checked out in the current folder (its HEAD, also in
# a worktree of another repository), in FOLDER, detached, sharing no file with this one.
# Uncommitted changes are not in it.
fresh_clone() {
  git clone --quiet --no-hardlinks --no-checkout . "$1"
  git -C "$1" fetch --quiet origin HEAD
  git -C "$1" checkout --quiet --detach FETCH_HEAD
}
