// A learner's quick drags on the exercise page: each kind of movable object
// (picture, text, sound, video) grabbed, carried in two fast moves and
// released at once, over a text object's frame and in the middle of its
// place. Wherever the pointer goes, the object ends where it was released:
// the point grabbed lies under the pointer, and the check counts it in its
// place.
//
//   node exercise_quick_drag_test.mjs Français|Anglais|Allemand
//
// A screenshot of the placed objects lands in test-output/browser/exercise/.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { atRest, check, keepMessages, placeCentre } from './exerciselearner.mjs';
import { launchBrowser, openPage, outputDir, runDriver, tempFolder } from './harness.mjs';

const language = process.argv[2];
const allCorrect = {
    Français: 'Parfait : tous les  objets sont correctement placés.',
    Anglais: 'Perfect: All items are correctly placed.',
    Allemand: 'Einwandfrei : Alle Dokumente liegen an der richtigen Stelle.',
}[language];
if (!allCorrect) {
    console.error('usage: node exercise_quick_drag_test.mjs Français|Anglais|Allemand');
    process.exit(2);
}

// The objects of the sample exercise with its sound and video, and their
// places (picture pixels: left, right, top, bottom).
const objects = {
    picture: { id: 'objet0', place: [50, 150, 50, 150] },
    picture2: { id: 'objet1', place: [300, 420, 200, 320] },
    text: { id: 'objet2', place: [500, 650, 40, 140] },
    sound: { id: 'objet4', place: [100, 400, 300, 390] },
    video: { id: 'objet5', place: [450, 690, 230, 390] },
};
// How far from the release point the grabbed point may end.
const tolerance = 3;

let work, browser, page, errors, messages;

before(async () => {
    work = tempFolder('vellumo-quick-drag-');
    const project = runDriver('exercise_page_fixture', [work, '--media', '--video', '--language', language]);
    const pagePath = runDriver('vellumo_makeexercise', [project]);
    browser = await launchBrowser();
    ({ page, errors } = await openPage(browser.context, pagePath));
    messages = keepMessages(page);
    await page.waitForFunction(() => document.querySelectorAll('#item .dpl').length === 6);
});

after(async () => {
    if (browser) await browser.close();
    if (work) fs.rmSync(work, { recursive: true, force: true });
});

// A point by which the learner can take the object, at a spot no other
// object covers: its handle when it has one, else the object itself, else
// a bare spot of the object (beside its handle, not on its player).
async function grabPoint(id) {
    const point = await page.evaluate((i) => {
        const object = document.getElementById(i);
        const handle = object.querySelector(':scope > img');
        const takes = (hit) => hit === object || hit === handle || (!handle && object.contains(hit));
        for (const part of handle ? [handle, object] : [object]) {
            const r = part.getBoundingClientRect();
            for (const fy of [0.5, 0.25, 0.75, 0.1, 0.9])
                for (const fx of [0.5, 0.25, 0.75, 0.1, 0.9, 0.02, 0.98]) {
                    const x = r.left + r.width * fx, y = r.top + r.height * fy;
                    if (takes(document.elementFromPoint(x, y))) return { x, y };
                }
        }
        return null;
    }, id);
    assert.ok(point, `${id} has no free spot to grab`);
    return point;
}

async function topLeft(id) {
    const box = await page.locator(`#${id}`).boundingBox();
    return { x: box.x, y: box.y };
}

// Presses on the object, moves in two fast steps to release (via a point
// half-way off the straight line, as a hand does) and lets go at once;
// then checks that the object moved by what the pointer moved.
async function quickDrag(id, release, what) {
    const grab = await grabPoint(id);
    const before = await topLeft(id);
    await page.mouse.move(grab.x, grab.y);
    await page.mouse.down();
    await page.mouse.move((grab.x + release.x) / 2 + 15, (grab.y + release.y) / 2 - 10);
    await page.mouse.move(release.x, release.y);
    await page.mouse.up();
    await atRest(page, id);
    const after = await topLeft(id);
    const moved = { x: after.x - before.x, y: after.y - before.y };
    const wanted = { x: release.x - grab.x, y: release.y - grab.y };
    assert.ok(
        Math.abs(moved.x - wanted.x) <= tolerance && Math.abs(moved.y - wanted.y) <= tolerance,
        `${id} ${what}: moved by ${moved.x},${moved.y} instead of ${wanted.x},${wanted.y}`,
    );
    const frames = await page.evaluate(() => [...document.querySelectorAll('iframe')].map((f) => getComputedStyle(f).pointerEvents));
    assert.deepEqual(frames, ['auto'], `${id}: the frames take the pointer again`);
}

// Releases the object so that its centre lands on the middle of its place.
async function quickDragIntoPlace(name) {
    const { id, place } = objects[name];
    const grab = await grabPoint(id);
    const box = await page.locator(`#${id}`).boundingBox();
    const centre = await placeCentre(page, place);
    const release = { x: centre.x + grab.x - (box.x + box.width / 2), y: centre.y + grab.y - (box.y + box.height / 2) };
    await quickDrag(id, release, 'into its place');
    const [x, y] = await page.evaluate((i) => [RelPosX(i), RelPosY(i)], `#${id}`);
    const [left, right, top, bottom] = place;
    assert.ok(x >= left && x <= right && y >= top && y <= bottom, `${id} at ${x},${y}, outside its place`);
}

async function frameBox() {
    return page.locator(`#${objects.text.id} iframe`).boundingBox();
}

test('the page loads with its four kinds of objects', async () => {
    assert.deepEqual(errors, []);
    for (const [name, { id }] of Object.entries(objects)) assert.equal(await page.locator(`#${id}`).count(), 1, name);
    assert.equal(await page.locator(`#${objects.video.id} video`).count(), 1);
});

test('the text object released over its own frame, then in the middle of the picture', async () => {
    const frame = await frameBox();
    await quickDrag(objects.text.id, { x: frame.x + frame.width / 2, y: frame.y + frame.height - 3 }, 'over its frame');
    // Where the objects released over its frame stay whole inside the page.
    const middle = await placeCentre(page, [0, 700, 0, 400]);
    await quickDrag(objects.text.id, { x: middle.x, y: middle.y - 40 }, 'on the picture');
});

test("each other kind released over the text object's frame, then into its place", async () => {
    // Over the frame's middle, its right part and its left part: the
    // object's bare spots beside the frame stay free to take it again.
    const spots = { picture: 0.5, sound: 0.9, video: 0.1 };
    for (const [name, share] of Object.entries(spots)) {
        const frame = await frameBox();
        await quickDrag(objects[name].id, { x: frame.x + frame.width * share, y: frame.y + frame.height - 3 }, 'over the frame');
        await quickDragIntoPlace(name);
    }
});

test('the text and the other picture released in the middle of their places, and the check finds all in place', async () => {
    await quickDragIntoPlace('text');
    await quickDragIntoPlace('picture2');
    await page.screenshot({ path: path.join(outputDir('browser/exercise'), `quick-drag-${language === 'Français' ? 'francais' : language.toLowerCase()}.png`) });
    const message = await check(page, messages);
    assert.ok(message.endsWith('\n' + allCorrect), message);
    assert.deepEqual(errors, []);
});
