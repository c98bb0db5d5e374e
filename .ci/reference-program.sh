# Sourced by the cross legs: reference_program prints the path of an x86-64 kestrune to compare
# the cross build's outputs with: the dev build's, which .ci/run makes first, or one built here.
reference_program() {
  local reference=build/dev/kestrune
  if [ ! -x "$reference" ]; then
    cmake -S . -B build/host-reference -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF > /dev/null
    cmake --build build/host-reference --target kestrune -j "$(nproc)" > /dev/null
    reference=build/host-reference/kestrune
  fi
  echo "$reference"
}
