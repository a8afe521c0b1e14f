// The site through Debian's nginx with the repository's configuration
// (web/nginx/zerath-site.conf), on loopback at a free port, in a prefix of
// its own, run as the current user in one process (no workers that would
// change user).  Used by nginx.test.mjs and the Lighthouse figures.
import { spawn } from "node:child_process";
import fs from "node:fs";
import http from "node:http";
import net from "node:net";
import os from "node:os";
import path from "node:path";

const root = path.resolve(path.dirname(new URL(import.meta.url).pathname), "../..");

async function freePort() {
  const server = net.createServer();
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  const { port } = server.address();
  await new Promise((resolve) => server.close(resolve));
  return port;
}

function configFor(prefix, site, port) {
  const temp = (name) => path.join(prefix, name);
  return `daemon off;
master_process off;
pid ${temp("nginx.pid")};
error_log ${temp("error.log")};
events { worker_connections 64; }
http {
  access_log off;
  client_body_temp_path ${temp("body")};
  proxy_temp_path ${temp("proxy")};
  fastcgi_temp_path ${temp("fastcgi")};
  uwsgi_temp_path ${temp("uwsgi")};
  scgi_temp_path ${temp("scgi")};
  server {
    listen 127.0.0.1:${port};
    root ${site};
    include ${path.join(root, "web/nginx/zerath-site.conf")};
  }
}
`;
}

function answers(url) {
  return new Promise((resolve) => {
    http.get(url, (response) => {
      response.resume();
      resolve(true);
    }).on("error", () => resolve(false));
  });
}

// Resolves to {url, stop} once nginx answers; a port found free but taken
// before nginx binds it costs another try.
export async function startNginx(site) {
  const prefix = fs.mkdtempSync(path.join(os.tmpdir(), "zerath-nginx-"));
  const log = path.join(prefix, "error.log");
  for (let attempt = 0; attempt < 5; ++attempt) {
    const port = await freePort();
    const conf = path.join(prefix, "nginx.conf");
    fs.writeFileSync(conf, configFor(prefix, site, port));
    const nginx = spawn("nginx", ["-p", prefix, "-c", conf, "-e", log], { stdio: "ignore" });
    const url = `http://127.0.0.1:${port}/`;
    for (const until = Date.now() + 10000; Date.now() < until && nginx.exitCode === null;) {
      if (await answers(url + "sw.js")) {
        // Also when the caller fails before it stops the server: no nginx
        // is left behind.
        const end = () => {
          if (nginx.exitCode === null) nginx.kill();
          fs.rmSync(prefix, { recursive: true, force: true });
        };
        process.on("exit", end);
        const stop = () => {
          process.off("exit", end);
          end();
        };
        return { url, stop };
      }
      await new Promise((resolve) => setTimeout(resolve, 50));
    }
    if (nginx.exitCode === null) nginx.kill();
  }
  const why = fs.existsSync(log) ? fs.readFileSync(log, "utf8") : "no log";
  fs.rmSync(prefix, { recursive: true, force: true });
  throw new Error(`nginx did not start: ${why}`);
}
