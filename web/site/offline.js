// Registers the service worker (sw.js) that keeps the site for visits
// without a network, once the page has loaded: its copy of the site then
// does not compete with the page's own first load on a slow link.  A page
// opened from a file, or a browser without service workers, goes without.
export function keepSiteOffline() {
  if (!("serviceWorker" in navigator) || !window.isSecureContext) return;
  const register = () => navigator.serviceWorker.register("sw.js").catch(() => {
    // no offline copy this time: the page works as before
  });
  if (document.readyState === "complete") register();
  else window.addEventListener("load", register, { once: true });
}
