# Installs the Debian packages the build and the tests need, when any is missing.
# Sourced by scripts/run and scripts/test.
quendo_packages=(
  cmake ninja-build g++ pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-dev qt6-base-dev-tools libgl-dev qt6-multimedia-dev
  qt6-serialport-dev socat poppler-utils
  # Qt's own dialogs in Japanese, and the faces the font substitution table maps to.
  qt6-translations-l10n fonts-noto-cjk fonts-ipafont-gothic fonts-ipafont-mincho
  # The resource generators, which the regeneration tests run: Debian's Python with Pillow and
  # the piece faces for the bitmaps, espeak-ng and sox for the voice clips and the music.
  python3-pil fonts-motoya-l-maruberi fonts-kouzan-mouhitsu fonts-oradano-mincho-gsrr
  fonts-dejima-mincho fonts-dejavu-core espeak-ng sox
)
quendo_install_missing() {
  local missing=()
  for p in "${quendo_packages[@]}" "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
  fi
}
