// Notices on the page: what the user must not miss (estimates saved after an
// interruption, storage that failed) stays on the page until dismissed,
// instead of passing through the console, which the program clears.
// A notice may offer bytes as a download: a link with their exact bytes.

export class Notices {
  constructor(box) {
    this.box = box;  // the element that holds the notices
  }

  // Shows text (as text, never markup); a notice with the same id is
  // replaced.  download: {name, bytes}.  Returns the notice's element.
  show(text, { id = null, download = null } = {}) {
    if (id !== null) this.remove(id);
    const notice = document.createElement("p");
    notice.className = "notice";
    notice.setAttribute("role", "status");
    if (id !== null) notice.dataset.notice = id;
    notice.append(text);
    if (download) {
      const link = document.createElement("a");
      link.href = URL.createObjectURL(new Blob([download.bytes], { type: "text/plain" }));
      link.download = download.name;
      link.textContent = download.name;
      notice.append(" ", link);
    }
    const dismiss = document.createElement("button");
    dismiss.type = "button";
    dismiss.textContent = "Dismiss";
    dismiss.addEventListener("click", () => this.drop(notice));
    notice.append(" ", dismiss);
    this.box.append(notice);
    return notice;
  }

  remove(id) {
    for (const notice of this.box.querySelectorAll(".notice"))
      if (notice.dataset.notice === id) this.drop(notice);
  }

  drop(notice) {
    for (const link of notice.querySelectorAll("a[download]")) URL.revokeObjectURL(link.href);
    notice.remove();
  }
}
