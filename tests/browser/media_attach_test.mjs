// An author's media attach, end to end: node media_attach_test.mjs
//
// A tone made by ffmpeg is attached to the second zone of the "infobulles"
// fixture project through the attach rules (media_attach), the formats the
// format check finds missing are converted by the converter engine with the
// real ffmpeg (convert_queue), the page is made (vellumo_makepage), and in
// headless Chromium the zone's audio element loads and plays.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { launchBrowser, openPage, outputDir, runDriver, tempFolder } from './harness.mjs';

let folder, browser, page, errors, request;
const sound = 'Chant du soir.mp3';

before(async () => {
    folder = tempFolder('vellumo-media-attach-');
    // The wait list and the remembered folders live in a settings file of this test.
    process.env.XDG_CONFIG_HOME = path.join(folder, 'config');
    const project = runDriver('presentation_page_fixture', ['infobulles', path.join(folder, 'cours'), '--project']);
    const source = path.join(folder, 'sons', sound);
    fs.mkdirSync(path.dirname(source), { recursive: true });
    execFileSync('ffmpeg', ['-hide_banner', '-loglevel', 'error', '-nostdin', '-y', '-f', 'lavfi', '-i',
        'sine=frequency=440:duration=6', '-acodec', 'libmp3lame', source]);

    request = runDriver('media_attach', [project, '1', source]);
    const [file, formats] = request.split('|');
    runDriver('convert_queue', ['add', file, formats]);
    runDriver('convert_queue', ['run']);
    const pageFile = runDriver('vellumo_makepage', [project]);
    browser = await launchBrowser();
    ({ page, errors } = await openPage(browser.context, pageFile));
});

after(async () => {
    if (browser) await browser.close();
    if (folder) fs.rmSync(folder, { recursive: true, force: true });
});

test('the format check asks for the missing audio formats and the converter makes the ogg', () => {
    const media = path.join(folder, 'cours', 'media');
    assert.equal(request, `${path.join(media, sound)}|ogg,wav`);
    const probe = (name) =>
        execFileSync('ffprobe', ['-v', 'error', '-show_entries', 'stream=codec_name:format=duration', '-of',
            'default=noprint_wrappers=1', path.join(media, name)], { encoding: 'utf8' });
    const facts = probe('Chant du soir.ogg');
    assert.match(facts, /codec_name=vorbis/);
    assert.ok(Math.abs(Number(/duration=([\d.]+)/.exec(facts)[1]) - 6) < 0.5, facts);
    // The converter has no wav target: nothing is made for it.
    assert.deepEqual(fs.readdirSync(media).filter((n) => n.startsWith('Chant')).sort(), ['Chant du soir.mp3', 'Chant du soir.ogg']);
    assert.equal(runDriver('convert_queue', ['list']), '', 'the wait list is empty once converted');
});

test("the zone's audio element loads and plays in the page", async () => {
    await page.waitForFunction(() => typeof Tip === 'function');
    const audio = page.locator('audio').filter({ has: page.locator('source[src*="chant_du_soir"]') });
    assert.equal(await audio.count(), 1);
    // The page offers the attached file and its converted sibling, under the page's safe names.
    const sources = await audio.evaluate((el) => [...el.querySelectorAll('source')].map((s) => s.getAttribute('src')));
    assert.deepEqual(sources, ['media/chant_du_soir.mp3', 'media/chant_du_soir.ogg']);
    // Open the tower's pop-up, then start the player as a learner would.
    const box = await page.locator('#objetref img').boundingBox();
    await page.mouse.click(box.x + 340, box.y + 150);
    const container = audio.locator('xpath=ancestor::div[contains(@class,"mejs-container")]');
    await container.locator('.mejs-playpause-button button').click();
    await page.waitForFunction((el) => el.currentTime > 1, await audio.elementHandle(), { timeout: 20000 });
    const state = await audio.evaluate((el) => ({ src: el.currentSrc, error: el.error, paused: el.paused, duration: el.duration }));
    assert.equal(state.error, null);
    assert.equal(state.paused, false);
    assert.ok(Math.abs(state.duration - 6) < 0.5, `duration ${state.duration}`);
    await page.screenshot({ path: path.join(outputDir('media'), 'attached-audio-playing.png') });
    assert.deepEqual(errors, []);
});
