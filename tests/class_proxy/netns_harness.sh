#!/usr/bin/env bash
# The class over the internet, on one machine: network namespaces of this
# run's own, the trainer's machine in one, nginx with the repository's
# configuration (tools/class/nginx/zerath-class.conf) and a self-signed
# certificate made now in another, and each client in one of its own, its
# link to the proxy delayed (delay_link: 100 ms, give or take 30 ms, each
# way).  Runs COMMAND with the layout in its environment, then takes it all
# down again (also when COMMAND fails or the harness is stopped).
#
#   netns_harness.sh [--clients N] [--delay MS] [--jitter MS] -- COMMAND [ARGS...]
#
# COMMAND's environment:
#   ZERATH_NETNS_TRAINER      the trainer's namespace: start zerath-class in it
#                             (ip netns exec) on port ZERATH_TRAINER_PORT,
#                             with --public-url ZERATH_PROXY_URL and
#                             --trusted-proxy ZERATH_PROXY_ADDRESS
#   ZERATH_NETNS_CLIENTS      the clients' namespaces, blank-separated; in
#                             each, ZERATH_PROXY_NAME resolves to the proxy
#   ZERATH_CLIENT_ADDRESSES   their addresses, in the same order
#   ZERATH_PROXY_URL          https://ZERATH_PROXY_NAME
#   ZERATH_PROXY_CA           the certificate (PEM) a client trusts
#   ZERATH_PROXY_SPKI         its key's SHA-256, base64 (Chromium's
#                             --ignore-certificate-errors-spki-list)
#   ZERATH_PROXY_LOG          nginx's error log
#   ZERATH_LINK_DELAY_MS, ZERATH_LINK_JITTER_MS   the clients' links
#   ZERATH_HARNESS_DIR        a temporary folder for COMMAND's files
# Needs root (namespaces, devices), ip, nginx and openssl; without them it
# says why and exits 77 (CTest's SKIP_RETURN_CODE).  delay_link is found at
# ZERATH_DELAY_LINK (default: build/tests/class_proxy/delay_link).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
clients=3 delay=100 jitter=30
while [[ $# -gt 0 && $1 != -- ]]; do
  case $1 in
    --clients) clients=$2; shift 2 ;;
    --delay) delay=$2; shift 2 ;;
    --jitter) jitter=$2; shift 2 ;;
    *) echo "netns_harness: unknown option $1" >&2; exit 2 ;;
  esac
done
[[ ${1:-} == -- ]] && shift
(($# > 0)) || { echo "usage: netns_harness.sh [--clients N] [--delay MS] [--jitter MS] -- COMMAND..." >&2; exit 2; }
link_tool=${ZERATH_DELAY_LINK:-$root/build/tests/class_proxy/delay_link}

skip() { echo "netns_harness: skipped: $*"; exit 77; }
[[ $(id -u) == 0 ]] || skip "not root (network namespaces need it)"
for tool in ip nginx openssl; do
  command -v $tool >/dev/null || skip "no $tool (scripts/setup.sh installs it)"
done
[[ -x $link_tool ]] || { echo "netns_harness: $link_tool is not built" >&2; exit 1; }

# Names of this run alone, so that two runs side by side never meet.
run_id="zerath-$$-$RANDOM"
trainer_ns=$run_id-trainer proxy_ns=$run_id-proxy
client_ns=()
for ((i = 1; i <= clients; ++i)); do client_ns+=("$run_id-client$i"); done
work=$(mktemp -d "${TMPDIR:-/tmp}/zerath-netns-XXXXXX")
made_ns=() pids=()

cleanup() {
  local status=$?
  trap - EXIT INT TERM
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  # Whatever COMMAND left running in this run's namespaces.
  for ns in "${made_ns[@]}"; do
    for pid in $(ip netns pids "$ns" 2>/dev/null); do kill -9 "$pid" 2>/dev/null || true; done
  done
  for ns in "${made_ns[@]}"; do
    ip netns del "$ns" 2>/dev/null || true
    rm -rf "/etc/netns/$ns"
  done
  rm -rf "$work"
  exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

make_ns() {
  ip netns add "$1" 2>/dev/null || return 1
  made_ns+=("$1")
  ip -n "$1" link set lo up
}
make_ns "$trainer_ns" || skip "ip netns cannot make a namespace here"

# The trainer's machine and the proxy: a plain wire (veth), no delay.
proxy_address=10.77.0.1 trainer_address=10.77.0.2 trainer_port=8080
make_ns "$proxy_ns"
ip link add eth0 netns "$trainer_ns" type veth peer name trainer netns "$proxy_ns"
ip -n "$trainer_ns" addr add $trainer_address/24 dev eth0
ip -n "$proxy_ns" addr add $proxy_address/24 dev trainer
ip -n "$trainer_ns" link set eth0 up
ip -n "$proxy_ns" link set trainer up

# Each client and the proxy: a point-to-point link through delay_link.
name=class.test
addresses=()
for ((i = 1; i <= clients; ++i)); do
  ns=${client_ns[$((i - 1))]}
  make_ns "$ns"
  near=10.78.$i.1 far=10.78.$i.2
  ip -n "$ns" tuntap add dev eth0 mode tun
  ip -n "$proxy_ns" tuntap add dev client$i mode tun
  ip -n "$ns" addr add $far peer $near dev eth0
  ip -n "$proxy_ns" addr add $near peer $far dev client$i
  ip -n "$ns" link set eth0 up
  ip -n "$proxy_ns" link set client$i up
  ip -n "$ns" route add default via $near
  mkdir -p "/etc/netns/$ns"
  printf '127.0.0.1 localhost\n%s %s\n' $near $name >"/etc/netns/$ns/hosts"
  "$link_tool" "$delay" "$jitter" "$i$$" "$ns" eth0 "$proxy_ns" client$i >"$work/link$i.out" &
  pids+=($!)
  addresses+=($far)
done
for ((i = 1; i <= clients; ++i)); do
  for ((t = 0; t < 100; ++t)); do
    grep -q ready "$work/link$i.out" 2>/dev/null && break
    kill -0 "${pids[$((i - 1))]}" 2>/dev/null || { echo "netns_harness: delay_link $i failed" >&2; exit 1; }
    sleep 0.05
  done
done

# A self-signed certificate for the name, made for this run.
openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -days 2 \
  -subj "/CN=$name" -addext "subjectAltName=DNS:$name" \
  -keyout "$work/privkey.pem" -out "$work/fullchain.pem" 2>/dev/null
spki=$(openssl x509 -in "$work/fullchain.pem" -pubkey -noout | openssl pkey -pubin -outform der |
  openssl dgst -sha256 -binary | base64)

# The repository's configuration as a site would install it, with its three
# marked values changed; each must be found, or the test would try another
# configuration than the one it claims to.
site=$(<"$root/tools/class/nginx/zerath-class.conf")
replace() {
  [[ $site == *"$1"* ]] || { echo "netns_harness: zerath-class.conf has no \"$1\"" >&2; exit 1; }
  site=${site//"$1"/"$2"}
}
replace "/etc/letsencrypt/live/class.example.org/" "$work/"
replace "server 127.0.0.1:8080;" "server $trainer_address:$trainer_port;"
replace "class.example.org" "$name"
# A kernel without IPv6 has no [::] to listen on.
if [[ $(ip netns exec "$proxy_ns" cat /proc/sys/net/ipv6/conf/all/disable_ipv6 2>/dev/null || echo 1) != 0 ]]; then
  site=$(grep -v 'listen \[::\]' <<<"$site")
fi
printf '%s\n' "$site" >"$work/site.conf"
cat >"$work/nginx.conf" <<CONF
daemon off;
master_process off;
pid $work/nginx.pid;
error_log $work/error.log;
events { worker_connections 1024; }
http {
  access_log off;
  client_body_temp_path $work/body;
  proxy_temp_path $work/proxy;
  fastcgi_temp_path $work/fastcgi;
  uwsgi_temp_path $work/uwsgi;
  scgi_temp_path $work/scgi;
  include $work/site.conf;
}
CONF
ip netns exec "$proxy_ns" nginx -p "$work" -c "$work/nginx.conf" -e "$work/error.log" &
pids+=($!)
for ((t = 0;; ++t)); do
  ip netns exec "$proxy_ns" bash -c 'exec 3<>/dev/tcp/127.0.0.1/443' 2>/dev/null && break
  if ((t == 200)) || ! kill -0 "${pids[-1]}" 2>/dev/null; then
    echo "netns_harness: nginx did not start:" >&2
    cat "$work/error.log" >&2 || true
    exit 1
  fi
  sleep 0.05
done

mkdir "$work/command"
export ZERATH_NETNS_TRAINER=$trainer_ns ZERATH_TRAINER_PORT=$trainer_port
export ZERATH_NETNS_CLIENTS="${client_ns[*]}" ZERATH_CLIENT_ADDRESSES="${addresses[*]}"
export ZERATH_PROXY_NAME=$name ZERATH_PROXY_URL=https://$name ZERATH_PROXY_ADDRESS=$proxy_address
export ZERATH_PROXY_CA=$work/fullchain.pem ZERATH_PROXY_SPKI=$spki ZERATH_PROXY_LOG=$work/error.log
export ZERATH_LINK_DELAY_MS=$delay ZERATH_LINK_JITTER_MS=$jitter ZERATH_HARNESS_DIR=$work/command
"$@"
