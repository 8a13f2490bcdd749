// Both tasks of the page: the form goes to the API as multipart/form-data, the answer
// comes back as JSON with the messages and the file, and the file is downloaded. The API
// is named relative to the page, so that it works under a reverse proxy's prefix too.
"use strict";

const ausgabe = document.getElementById("ausgabe");
const meldung = document.getElementById("meldung");
const liste = document.getElementById("meldungen");
const fortschritt = document.getElementById("fortschritt");

// The run's output stands under the task it belongs to, where the person is looking.
function ausgabeUnter(abschnitt) {
  if (ausgabe.parentElement !== abschnitt) abschnitt.appendChild(ausgabe);
}

// The leading lines in bold; the list holds the other messages, not those once more.
function zeige(zeilen, meldungen) {
  const fett = zeilen.filter(Boolean);
  meldung.textContent = fett.join("\n");
  liste.replaceChildren();
  for (const m of meldungen || []) {
    if (fett.includes(m.text)) continue;
    const li = document.createElement("li");
    li.className = m.kind;
    li.textContent = m.text;
    liste.appendChild(li);
  }
}

function herunterladen(name, base64) {
  const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
  const a = document.createElement("a");
  a.href = URL.createObjectURL(new Blob([bytes]));
  a.download = name;
  document.body.appendChild(a);
  a.click();
  a.remove();
  // The browser has taken the file once the click is handled; a workbook need not stay in memory.
  setTimeout(() => URL.revokeObjectURL(a.href), 60000);
}

// One run at a time from this page: a second click would start the same run twice.
function sperre(gesperrt) {
  for (const knopf of document.querySelectorAll("button")) knopf.disabled = gesperrt;
}

function senden(adresse, daten) {
  return new Promise((fertig) => {
    const xhr = new XMLHttpRequest();
    xhr.open("POST", adresse);
    xhr.setRequestHeader("Accept", "application/json");
    fortschritt.hidden = false;
    fortschritt.value = 0;
    sperre(true);
    xhr.upload.onprogress = (e) => { if (e.lengthComputable) fortschritt.value = (100 * e.loaded) / e.total; };
    // Once the file is up, the server works on it for as long as it takes: a bar without end.
    xhr.upload.onload = () => {
      fortschritt.removeAttribute("value");
      meldung.textContent = "Wird bearbeitet …";
    };
    xhr.onloadend = () => sperre(false);
    xhr.onload = () => {
      fortschritt.hidden = true;
      let antwort;
      try { antwort = JSON.parse(xhr.responseText); } catch (e) { antwort = { message: "Der Server hat unverständlich geantwortet (Status " + xhr.status + ")." }; }
      fertig({ status: xhr.status, antwort });
    };
    xhr.onerror = () => {
      fortschritt.hidden = true;
      fertig({ status: 0, antwort: { message: "Der Server ist nicht erreichbar. Bitte die Verbindung prüfen und noch einmal senden." } });
    };
    zeige(["Wird hochgeladen …"], []);
    xhr.send(daten);
  });
}

function formulardaten(form, ohneHaken) {
  const daten = new FormData();
  for (const feld of form.elements) {
    if (!feld.name) continue;
    if (feld.type === "file") { if (feld.files.length) daten.append(feld.name, feld.files[0]); continue; }
    if (feld.type === "checkbox") { daten.append(feld.name, feld.checked ? "1" : "0"); continue; }
    if (ohneHaken || feld.value !== "") daten.append(feld.name, feld.value);
  }
  return daten;
}

async function ergebnis(abschnitt, adresse, daten) {
  ausgabeUnter(abschnitt);
  const { status, antwort } = await senden(adresse, daten);
  zeige([antwort.message, antwort.summary], antwort.messages);
  if (status === 200 && antwort.file) herunterladen(antwort.fileName, antwort.file);
  ausgabe.scrollIntoView({ block: "nearest" });
  return { status, antwort };
}

for (const ablage of document.querySelectorAll(".ablage")) {
  const eingabe = ablage.querySelector("input[type=file]");
  ablage.addEventListener("dragover", (e) => { e.preventDefault(); ablage.classList.add("ueber"); });
  ablage.addEventListener("dragleave", () => ablage.classList.remove("ueber"));
  ablage.addEventListener("drop", (e) => {
    e.preventDefault();
    ablage.classList.remove("ueber");
    if (e.dataTransfer.files.length) eingabe.files = e.dataTransfer.files;
  });
}

document.getElementById("umwandeln-form").addEventListener("submit", (e) => {
  e.preventDefault();
  ergebnis(document.getElementById("umwandeln"), "api/convert", formulardaten(e.target, false));
});

// The bidder's entries are remembered in this browser only.
const angebot = document.getElementById("angebot-form");
for (const feld of angebot.querySelectorAll(".merken")) {
  const gemerkt = localStorage.getItem("lumvaro." + feld.name);
  if (gemerkt !== null) feld.value = gemerkt;
  feld.addEventListener("change", () => localStorage.setItem("lumvaro." + feld.name, feld.value));
}
const befunde = document.getElementById("befunde");

async function angebotSenden(streng) {
  const daten = formulardaten(angebot, false);
  daten.append("strict", streng ? "1" : "0");
  befunde.hidden = true;
  const { status, antwort } = await ergebnis(document.getElementById("angebot"), "api/bid", daten);
  // With strict, notes of the check stop the bid; the person decides.
  if (streng && status === 422 && (antwort.messages || []).some((m) => m.kind === "warnung")) befunde.hidden = false;
}

angebot.addEventListener("submit", (e) => { e.preventDefault(); angebotSenden(true); });
document.getElementById("trotzdem").addEventListener("click", () => angebotSenden(false));
document.getElementById("zurueck").addEventListener("click", () => { befunde.hidden = true; zeige([], []); });
