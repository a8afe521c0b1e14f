// The page's own helps: the keys on "?" (and the header's link), night mode
// for the page's own words and controls, and a line under the results list
// when this browser may delete them.
const kNightKey = "zerath-night";

// "?" opens the keys' help wherever no field takes the key; the program
// never sees it.
export function keepKeysHelp(dialog, link) {
  const open = () => {
    if (!dialog.open) dialog.showModal();
  };
  link.addEventListener("click", (event) => {
    event.preventDefault();
    open();
  });
  window.addEventListener("keydown", (event) => {
    if (event.key !== "?" || event.ctrlKey || event.altKey || event.metaKey) return;
    const target = event.target;
    if (target instanceof HTMLInputElement || target instanceof HTMLTextAreaElement) return;
    event.preventDefault();
    event.stopImmediatePropagation();
    open();
  }, { capture: true });
}

// Night mode: on by default where the system asks for dark colours, and
// as the user last chose on this browser.
export function keepNightMode(button) {
  const root = document.documentElement;
  const chosen = () => {
    try {
      return localStorage.getItem(kNightKey);
    } catch (e) {
      return null;
    }
  };
  const dark = window.matchMedia("(prefers-color-scheme: dark)");
  const show = (night) => {
    root.classList.toggle("night", night);
    button.setAttribute("aria-pressed", String(night));
  };
  const byDefault = () => (chosen() === null ? dark.matches : chosen() === "on");
  show(byDefault());
  dark.addEventListener("change", () => show(byDefault()));
  button.addEventListener("click", () => {
    const night = !root.classList.contains("night");
    try {
      localStorage.setItem(kNightKey, night ? "on" : "off");
    } catch (e) {
      // not kept: this visit only
    }
    show(night);
  });
}

// Whether this browser keeps the results: lasting storage granted, and not
// a private window (whose storage goes when it closes; such a window also
// gives a small quota).  Resolves to true when the results may be deleted.
export async function storageMayGo(storage = navigator.storage) {
  if (!storage || !storage.persist) return true;
  try {
    if (storage.persisted && (await storage.persisted())) return false;
    return !(await storage.persist());
  } catch (e) {
    return true;
  }
}

// The line under the results list, shown when this browser may delete
// them.  Lasting storage is asked for once there is something to lose (a
// browser may ask the user): at the start when files are stored, else after
// the first block is.
export function keepStorageLine(line, store) {
  let asked = false;
  const ask = async () => {
    if (asked) return;
    asked = true;
    line.hidden = !(await storageMayGo());
  };
  store.ready.then(() => {
    if (store.names().length > 0) ask();
  });
  window.addEventListener("zerath:stored", ask);
}
