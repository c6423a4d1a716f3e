// The page an author made through the presentation windows (the scenario
// test leaves it in test-output/scenario; its path is in page.txt), opened in
// headless Chromium as a learner sees it: the zones' tooltips, the pop-up
// with the formatted text and its picture, the audio player, the points and
// the zone picture over its zone.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { launchBrowser, onPicture as pictureAt, openPage, outputDir, trackingSteps } from './harness.mjs';

const scenario = outputDir('scenario');
let browser, page, errors;

before(async () => {
    const file = fs.readFileSync(path.join(scenario, 'page.txt'), 'utf8').trim();
    // Reading the zone picture's pixels back needs file pages to share an origin.
    browser = await launchBrowser(['--allow-file-access-from-files']);
    ({ page, errors } = await openPage(browser.context, file));
    await page.waitForFunction(() => typeof periodique === 'function' && typeof Tip === 'function');
});

after(async () => {
    if (browser) await browser.close();
});

const onPicture = (x, y) => pictureAt(page, x, y);
const moveTo = async (x, y) => {
    const at = await onPicture(x, y);
    await page.mouse.move(at.x, at.y);
};
const displayed = (selector) => page.locator(selector).evaluate((el) => getComputedStyle(el).display !== 'none');
const shot = (name) => page.screenshot({ path: path.join(scenario, name) });
const tip = () => page.locator('#WzTtDiV');

// The zone titles in page order and where to hover each.
const zones = [
    { title: 'Maison', at: [120, 240], number: 1 },
    { title: 'Soleil', at: [390, 70], number: 2 },
];

test('the page has its zones and points and no script error', async () => {
    await trackingSteps(page, 3);
    assert.deepEqual(errors, []);
    const titles = await page.locator('map[name="WebMap"] area').evaluateAll((areas) =>
        areas.map((a) => /Tip\('([^']*)'/.exec(a.getAttribute('onmouseover'))?.[1]),
    );
    assert.deepEqual(titles, zones.map((z) => z.title));
});

test('hovering a zone shows its title', async () => {
    for (const zone of zones) {
        await moveTo(...zone.at);
        await page.waitForFunction((t) => document.getElementById('WzTtDiV')?.innerText.includes(t), zone.title);
        assert.equal(await tip().isVisible(), true, zone.title);
    }
    await shot('30-page-infobulle.png');
    await moveTo(250, 300);
    await tip().waitFor({ state: 'hidden' });
});

test('a pop-up shows the formatted text with its picture', async () => {
    await moveTo(120, 240);
    await page.mouse.down();
    await page.mouse.up();
    assert.ok(await displayed('#div1'));
    assert.ok(await displayed('#voile'));
    // The text shows over the zone's picture in the pop-up.
    await page.locator('#img1').hover({ position: { x: 120, y: 240 } });
    await page.waitForFunction(() => document.getElementById('WzTtDiV')?.innerText.includes('La maison rouge du village.'));
    const bold = await tip().locator('b, strong').allInnerTexts();
    assert.ok(bold.some((t) => t.includes('rouge')), `bold parts: ${bold}`);
    const photo = tip().locator('img[src*="photo_maison.png"]');
    assert.equal(await photo.count(), 1);
    const size = await photo.evaluate((img) => (img.complete ? [img.naturalWidth, img.naturalHeight] : []));
    assert.deepEqual(size, [120, 80]);
    await shot('31-page-popup.png');
});

test('the zone picture lies over its zone', async () => {
    const reference = await page.locator('#objetref img').boundingBox();
    const picture = await page.locator('#img1').boundingBox();
    assert.deepEqual([picture.width, picture.height], [reference.width, reference.height]);
    // What the zone's picture holds: the house, and nothing outside the zone.
    const alpha = await page.locator('#img1').evaluate((img) => {
        const canvas = document.createElement('canvas');
        canvas.width = img.naturalWidth;
        canvas.height = img.naturalHeight;
        const context = canvas.getContext('2d');
        context.drawImage(img, 0, 0);
        const at = (x, y) => context.getImageData(x, y, 1, 1).data[3];
        return { house: at(120, 200), sky: at(300, 100), sun: at(390, 70) };
    });
    assert.deepEqual(alpha, { house: 255, sky: 0, sun: 0 });
    assert.ok(Math.abs(picture.x - reference.x) <= 4 && Math.abs(picture.y - reference.y) <= 4,
        `picture at ${picture.x},${picture.y}, reference at ${reference.x},${reference.y}`);
});

test('the audio player plays the attached recording', async () => {
    const audio = page.locator('#media1 audio');
    assert.equal(await audio.count(), 1);
    const player = await audio.evaluate((el) => ({
        wrapped: !!el.closest('.mejs-container'),
        controls: !!el.closest('.mejs-container')?.querySelector('.mejs-playpause-button'),
    }));
    assert.deepEqual(player, { wrapped: true, controls: true });
    // The recording itself loads: a one-second tone.
    const duration = await audio.evaluate(
        (el) =>
            new Promise((resolve) => {
                if (el.readyState >= 1) return resolve(el.duration);
                el.addEventListener('loadedmetadata', () => resolve(el.duration));
                el.addEventListener('error', () => resolve(-1));
                el.load();
            }),
    );
    assert.ok(duration > 0.9 && duration < 1.2, `duration ${duration}`);

    // Closing the pop-up away from the player.
    const away = await onPicture(300, 300);
    await page.mouse.click(away.x, away.y);
    assert.equal(await displayed('#div1'), false);
});

test('each point shows its name near the mouse', async () => {
    const expected = JSON.parse(fs.readFileSync(path.join(scenario, 'points.json'), 'utf8'));
    const table = await page.evaluate(() => noms.map((n, i) => ({ name: n.split('<br/>')[0], x: coordx[i], y: coordy[i] })));
    const shown = expected.map((p) => table.find((t) => t.name === p.name));
    assert.deepEqual(shown.map((t) => t?.name), expected.map((p) => p.name));
    // The points keep their places relative to one another.
    for (let i = 1; i < expected.length; ++i)
        assert.deepEqual([shown[i].x - shown[0].x, shown[i].y - shown[0].y],
            [expected[i].x - expected[0].x, expected[i].y - expected[0].y], expected[i].name);
    for (const point of shown) {
        await page.mouse.move(point.x + 3, point.y + 3);
        await page.waitForFunction(
            (name) => {
                const label = document.getElementById('nomobjet');
                return getComputedStyle(label).visibility === 'visible' && label.innerText.startsWith(name);
            },
            point.name,
        );
    }
    await shot('32-page-point.png');
    assert.deepEqual(errors, []);
});
