# SPDX-License-Identifier: MIT
# Helpers shared by the CI steps.

# Installs the Debian packages of the arguments that are not installed yet.
ci_install() {
  local missing=()
  for package in "$@"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || missing+=("$package")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    echo "installing: ${missing[*]}"
    if [ -z "${CI_APT_UPDATED:-}" ]; then
      apt-get update -qq
      export CI_APT_UPDATED=1
    fi
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
  fi
}
