#!/usr/bin/env bash
# qemu-binfmt.sh ABI...: makes the kernel start ARM programs (armhf, arm64,
# armel) under qemu-user, as a handheld's launcher script starts its game:
# mounts binfmt_misc where it is not, and registers Debian's entry from
# qemu-user-binfmt (/usr/lib/binfmt.d) for each ABI where it is missing.
# Registering needs root; an entry already there is left as it is.
# Exits 0 when every ABI can be started, 1 saying why not.
set -euo pipefail
misc=/proc/sys/fs/binfmt_misc
for abi in "$@"; do
  case "$abi" in
    arm64) name=qemu-aarch64 ;;
    armhf | armel) name=qemu-arm ;;
    *) echo "qemu-binfmt.sh: unknown ABI $abi" >&2; exit 2 ;;
  esac
  [ -f "$misc/$name" ] && continue
  conf=/usr/lib/binfmt.d/$name.conf
  [ -f "$conf" ] || { echo "no $conf: install qemu-user-binfmt (scripts/install-deps.sh --tests)" >&2; exit 1; }
  if [ ! -f "$misc/register" ]; then
    mount -t binfmt_misc binfmt_misc "$misc" 2>/dev/null || {
      echo "binfmt_misc is not mounted, and mounting it needs root" >&2
      exit 1
    }
  fi
  [ -f "$misc/$name" ] && continue
  # One line, as systemd-binfmt writes it.
  sed -n '/^:/{p;q}' "$conf" >"$misc/register" 2>/dev/null || {
    echo "cannot register $name with binfmt_misc (needs root)" >&2
    exit 1
  }
done
