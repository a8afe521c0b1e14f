// The real class server for the page's test: zerath-class's session on the
// headless backend (class_page_host, built beside the class tests), the
// trainer's keys written to its standard input.
import { spawn } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import readline from "node:readline";

export async function startHost(binary) {
  const work = fs.mkdtempSync(path.join(os.tmpdir(), "zerath-class-page-"));
  const folder = path.join(work, "session");
  const child = spawn(binary, [folder], { stdio: ["pipe", "pipe", "inherit"] });
  const lines = [];
  const waiters = new Set();
  readline.createInterface({ input: child.stdout }).on("line", (line) => {
    lines.push(line);
    for (const waiter of waiters) waiter();
  });
  const exited = new Promise((resolve) => child.on("exit", resolve));

  // Until the host has said `line` `count` times in all.
  function said(line, count, timeout = 60000) {
    return new Promise((resolve, reject) => {
      const check = () => {
        if (lines.filter((l) => l === line).length < count) return;
        waiters.delete(check);
        clearTimeout(timer);
        resolve();
      };
      const timer = setTimeout(() => {
        waiters.delete(check);
        reject(new Error(`class host: no ${count}th "${line}" (said ${JSON.stringify(lines)})`));
      }, timeout);
      waiters.add(check);
      check();
    });
  }

  const port = await new Promise((resolve, reject) => {
    const check = () => {
      const found = lines.map((l) => /^port (\d+)$/.exec(l)).find(Boolean);
      if (!found) return;
      waiters.delete(check);
      resolve(Number(found[1]));
    };
    waiters.add(check);
    check();
    child.on("exit", (status) => reject(new Error(`class host ended (${status}) before listening`)));
  });

  const room = await new Promise((resolve) => {
    const check = () => {
      const found = lines.map((l) => /^room (\w+)$/.exec(l)).find(Boolean);
      if (!found) return;
      waiters.delete(check);
      resolve(found[1]);
    };
    waiters.add(check);
    check();
  });

  const type = (keys) => child.stdin.write(keys);
  const runEnds = () => lines.filter((l) => l === "run_end").length;
  let opened = false;
  let marks = 0;

  return {
    // The address of the projector's QR code, and the same without the room code.
    url: `http://127.0.0.1:${port}/?room=${room}`,
    bareUrl: `http://127.0.0.1:${port}/`,
    // The first single test: welcome, instructions, menu 2, the start
    // screen, and the key that stops its run.
    openTest: () => {
      if (opened) throw new Error("class host: the test opens one single test");
      opened = true;
      type("  2  ");
    },
    // Enter closes the answers.
    closeTest: () => type("\r"),
    // The next mark of a continuous test of two minutes: the first ends the
    // single tests (Escape) and starts it from the menu, and the program
    // holds at the mark; each further one lets the program go on from the
    // mark before.
    nextMark: () => {
      if (marks++ === 0) type("\x1b32\r ");
      else child.kill("SIGUSR1");
    },
    // Past the last mark to the end of the run; the trainer types both
    // minutes' estimates and is back at the menu.
    endContinuous: async () => {
      const before = runEnds();
      child.kill("SIGUSR1");
      await said("run_end", before + 1);
      type("7\r8\r");
    },
    // A key ends the plot of the marks; the trainer quits, a key ends the
    // standings, and the results are written.
    end: async () => {
      type(" 0 ");
      await said("stored", 1);
    },
    // The participant's results file, as the program wrote it.
    blockOf: (name) => fs.readFileSync(path.join(folder, `${name}.txt`), "utf8"),
    // A session that did not get to its end is ended as a signal ends it.
    close: async () => {
      child.stdin.end();
      if (!lines.includes("stored")) child.kill("SIGTERM");
      const timer = setTimeout(() => child.kill("SIGKILL"), 10000);
      await exited;
      clearTimeout(timer);
      fs.rmSync(work, { recursive: true, force: true });
    },
  };
}
