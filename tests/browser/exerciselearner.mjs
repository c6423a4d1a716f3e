// What a learner does on an exercise page: drags an object by its centre onto
// a point, and presses the check button to read the message it shows.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { launchBrowser, openPage, outputDir } from './harness.mjs';

// Accepts every message box of the page and keeps its text, in order.
export function keepMessages(page) {
    const messages = [];
    page.on('dialog', async (dialog) => {
        messages.push(dialog.message());
        await dialog.accept();
    });
    return messages;
}

// Presses on the object (on its handle when it has one), moves it in small
// steps so its centre lands on the target, holds still until the drag
// plug-in sees it at rest there (so it does not glide on), releases, and
// waits until the plug-in has let it go.
export async function dragCentreTo(page, id, target) {
    const box = await page.locator(`#${id}`).boundingBox();
    const handle = page.locator(`#${id} > img`);
    const grab = (await handle.count()) ? await handle.first().boundingBox() : box;
    const from = { x: grab.x + grab.width / 2, y: grab.y + grab.height / 2 };
    const dx = target.x - (box.x + box.width / 2);
    const dy = target.y - (box.y + box.height / 2);
    await page.mouse.move(from.x, from.y);
    await page.mouse.down();
    await page.mouse.move(from.x + dx, from.y + dy, { steps: 10 });
    await page.waitForFunction(
        ([i, x, y]) => {
            const object = document.getElementById(i);
            const r = object.getBoundingClientRect();
            const still = jQuery.data(object, 'plugin_pep').velocity();
            return Math.abs(r.x + r.width / 2 - x) <= 2 && Math.abs(r.y + r.height / 2 - y) <= 2 &&
                still.x === 0 && still.y === 0;
        },
        [id, target.x, target.y],
    );
    await page.mouse.up();
    await atRest(page, id);
}

// Waits until the drag plug-in has let the object go: released, glided and
// at rest.
export async function atRest(page, id) {
    await page.waitForFunction((i) => !document.getElementById(i).classList.contains('pep-active'), id);
}

// The centre of a place [left, right, top, bottom] (picture pixels) on the screen.
export async function placeCentre(page, [left, right, top, bottom]) {
    const picture = await page.locator('#image').boundingBox();
    return { x: picture.x + (left + right) / 2, y: picture.y + (top + bottom) / 2 };
}

// Presses the check button; returns the one message it shows.
export async function check(page, messages) {
    const before = messages.length;
    const shown = page.waitForEvent('dialog');
    await page.locator('input[name="verif"]').click();
    await shown;
    assert.equal(messages.length, before + 1, 'the check shows one message');
    return messages[messages.length - 1];
}

// The page an exercise scenario test made through the windows, as its hand-off
// file in test-output/scenario names it, open in Chromium with its message
// boxes kept. Returns the hand-off ({page, places}), the browser, the page,
// the errors it reports and its messages.
export async function openScenarioPage(handoffName) {
    const handoff = JSON.parse(fs.readFileSync(path.join(outputDir('scenario'), handoffName), 'utf8'));
    assert.ok(fs.existsSync(handoff.page), handoff.page);
    const browser = await launchBrowser();
    const { page, errors } = await openPage(browser.context, handoff.page);
    return { handoff, browser, page, errors, messages: keepMessages(page) };
}
